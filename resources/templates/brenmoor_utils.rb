# Small helpers for generating test data: unique names, e-mail addresses and
# dates relative to today.
require "date"
require "securerandom"

module BrenmoorUtils
  LETTERS = ("a".."z").to_a.freeze

  def random_string(length = 8)
    Array.new(length) { LETTERS.sample }.join
  end

  def random_number(min = 0, max = 9999)
    rand(min..max)
  end

  def unique_name(prefix = "test")
    "#{prefix}_#{Time.now.strftime('%Y%m%d%H%M%S')}_#{SecureRandom.hex(3)}"
  end

  def random_email(domain = "example.com")
    "#{unique_name('user')}@#{domain}"
  end

  def today(format = "%Y-%m-%d")
    Date.today.strftime(format)
  end

  def days_from_now(days, format = "%Y-%m-%d")
    (Date.today + days).strftime(format)
  end

  def days_before_now(days, format = "%Y-%m-%d")
    days_from_now(-days, format)
  end
end
