require_relative 'abstract_page'

class BookingPage < AbstractPage
  def select_destination(city)
    Selenium::WebDriver::Support::Select.new(@driver.find_element(:name, 'destination')).select_by(:text, city)
  end

  def click_continue
    @driver.find_element(:xpath, "//input[@value='Continue']").click
  end
end
