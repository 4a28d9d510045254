load File.dirname(__FILE__) + '/../test_helper.rb'

describe 'Calculator' do
  include TestHelper

  before(:all) do
    start_app(ENV['APP_PATH'] || 'gnome-calculator')
  end

  after(:all) do
    driver.quit if driver
  end

  it 'adds two numbers' do
    calculator = CalculatorPage.new(driver)
    %w[1 + 2 =].each { |key| calculator.press(key) }
    expect(calculator.result).to eq('3')
  end
end
