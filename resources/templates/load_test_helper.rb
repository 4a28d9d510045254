# Timing of steps for simple load tests, on top of the test helper: each
# step's duration is printed so that runs can be compared.
load File.expand_path("test_helper.rb", __dir__)

module LoadTestHelper
  include TestHelper

  def log_time(step)
    started = Time.now
    yield
  ensure
    puts format("[LOAD] %s: %.3f s", step, Time.now - started)
  end
end
