require_relative 'abstract_page'

class LoginPage < AbstractPage
  def enter_username(name)
    @driver.find_element(:id, 'username').send_keys(name)
  end

  def enter_password(password)
    @driver.find_element(:id, 'password').send_keys(password)
  end

  def click_sign_in
    @driver.find_element(:name, 'commit').click
  end
end
