require "date"
require "securerandom"

# Small helpers for test data that tests of every framework share.
module BrenmoorUtils

  def random_string(length = 8)
    SecureRandom.alphanumeric(length)
  end

  def random_email(domain = "example.com")
    "#{random_string(10).downcase}@#{domain}"
  end

  def today(format = "%Y-%m-%d")
    Date.today.strftime(format)
  end

  def days_from_now(days, format = "%Y-%m-%d")
    (Date.today + days).strftime(format)
  end

end
