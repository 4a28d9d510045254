# Shared set-up of the desktop sample: a session with an Appium server that
# drives the application. The Appium library is loaded when a session starts.
require 'rspec'

Dir[File.join(__dir__, 'pages', '*.rb')].sort.each { |page| require page }

module TestHelper
  def appium_url
    ENV['BASE_URL'] || 'http://127.0.0.1:4723'
  end

  def start_app(app)
    require 'appium_lib'
    capabilities = { caps: { platformName: ENV['APPIUM_PLATFORM'] || 'Linux', app: app },
                     appium_lib: { server_url: appium_url } }
    @driver = Appium::Driver.new(capabilities, true).start_driver
  end

  def driver
    @driver
  end
end
