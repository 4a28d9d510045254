class CalculatorPage
  def initialize(driver)
    @driver = driver
  end

  def press(key)
    @driver.find_element(:name, key).click
  end

  def result
    @driver.find_element(:accessibility_id, 'result').text
  end
end
