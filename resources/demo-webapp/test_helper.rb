# Shared set-up of the sample's specs: the browser and the site's address.
require 'rspec'
require 'selenium-webdriver'

Dir[File.join(__dir__, 'pages', '*.rb')].sort.each { |page| require page }

module TestHelper
  def site_url(default = 'http://localhost:3000')
    ENV['BASE_URL'] || default
  end

  def browser_type
    (ENV['BROWSER'] || 'chrome').to_sym
  end

  def start_browser
    options = Selenium::WebDriver::Chrome::Options.new
    options.add_argument('--headless=new') if ENV['BROWSER_HEADLESS'] == 'true'
    @driver = Selenium::WebDriver.for(browser_type, options: options)
    @driver.navigate.to(site_url)
    @driver
  end

  def driver
    @driver
  end
end
