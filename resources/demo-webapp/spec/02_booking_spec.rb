load File.dirname(__FILE__) + '/../test_helper.rb'

describe 'Booking' do
  include TestHelper

  before(:all) do
    start_browser
  end

  after(:all) do
    driver.quit if driver
  end

  it 'books a trip to a chosen city' do
    booking_page = BookingPage.new(driver)
    booking_page.select_destination('Sydney')
    booking_page.click_continue
    expect(booking_page.page_text).to include('Sydney')
  end
end
