# The same sign-in checks without page objects: every step talks to the
# browser directly.
require 'rspec'
require 'selenium-webdriver'

describe 'Sign in' do
  before(:all) do
    @driver = Selenium::WebDriver.for((ENV['BROWSER'] || 'chrome').to_sym)
    @driver.navigate.to(ENV['BASE_URL'] || 'http://localhost:3000')
  end

  after(:all) do
    @driver.quit if @driver
  end

  it 'signs in with a valid account' do
    @driver.find_element(:id, 'username').send_keys('tester')
    @driver.find_element(:id, 'password').send_keys('secret')
    @driver.find_element(:name, 'commit').click
    expect(@driver.find_element(:tag_name, 'body').text).to include('Signed in')
  end

  it 'signs out again' do
    @driver.find_element(:link_text, 'Sign out').click
    expect(@driver.find_element(:tag_name, 'body').text).to include('Signed out')
  end
end
