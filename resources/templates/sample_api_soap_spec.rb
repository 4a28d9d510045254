# A SOAP request built from testdata/c_to_f.xml.erb: converts a temperature
# and checks the answer. SOAP_SERVICE_PATH names the service's path.
load File.expand_path("../test_helper.rb", __dir__)
require "rexml/document"

describe "SOAP service" do
  include TestHelper

  let(:service_path) { ENV["SOAP_SERVICE_PATH"] || "/soap/temperature" }

  it "converts Celsius to Fahrenheit" do
    response = post_soap(service_path, "c_to_f.xml.erb", "http://tempuri.org/CelsiusToFahrenheit", celsius: 10)
    expect(response.code).to eq("200")
    result = REXML::XPath.first(REXML::Document.new(response.body), "//*[local-name()='CelsiusToFahrenheitResult']")
    expect(result).not_to be_nil
    expect(result.text.to_f).to eq(50.0)
  end
end
