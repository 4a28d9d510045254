load File.dirname(__FILE__) + '/../test_helper.rb'

describe 'Sign in' do
  include TestHelper

  before(:all) do
    start_browser
  end

  after(:all) do
    driver.quit if driver
  end

  it 'signs in with a valid account' do
    login_page = LoginPage.new(driver)
    login_page.enter_username('tester')
    login_page.enter_password('secret')
    login_page.click_sign_in
    expect(login_page.page_text).to include('Signed in')
  end

  it 'refuses a wrong password' do
    login_page = LoginPage.new(driver)
    login_page.enter_username('tester')
    login_page.enter_password('wrong')
    login_page.click_sign_in
    expect(login_page.page_text).to include('Invalid')
  end
end
