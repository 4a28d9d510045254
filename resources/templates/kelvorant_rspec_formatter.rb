require "rspec/core/formatters/base_formatter"

# Prints one line per example so that the Kelvorant CT server (and the IDE's
# run output) can follow a run as it goes.
class KelvorantRspecFormatter < RSpec::Core::Formatters::BaseFormatter
  RSpec::Core::Formatters.register self, :example_passed, :example_failed, :example_pending, :dump_summary

  def example_passed(notification)
    output.puts "[PASSED] #{notification.example.full_description}"
  end

  def example_failed(notification)
    output.puts "[FAILED] #{notification.example.full_description}"
    output.puts notification.example.execution_result.exception.to_s
  end

  def example_pending(notification)
    output.puts "[PENDING] #{notification.example.full_description}"
  end

  def dump_summary(summary)
    output.puts "[SUMMARY] #{summary.example_count} examples, #{summary.failure_count} failures"
  end
end
