# What every page object of the sample shares.
class AbstractPage
  def initialize(driver)
    @driver = driver
  end

  def page_text
    @driver.find_element(:tag_name, 'body').text
  end
end
