require "rubygems"
require "selenium-webdriver"
require "rspec"

# Timing of steps for simple load tests: each step's duration is printed
# so that runs can be compared.
module LoadTestHelper

  def site_url
    ENV["BASE_URL"] || "http://localhost"
  end

  def start_browser
    options = Selenium::WebDriver::Chrome::Options.new
    options.add_argument("--headless=new") if ENV["BROWSER_HEADLESS"] == "true"
    Selenium::WebDriver.for(:chrome, options: options)
  end

  def driver
    @driver
  end

  def debugging?
    ENV["RUN_IN_SOLVANTA"] == "true" && ENV["KEEP_BROWSER_OPEN"] == "true"
  end

  def log_time(step)
    started = Time.now
    yield
  ensure
    puts format("[LOAD] %s: %.3f s", step, Time.now - started)
  end

end
