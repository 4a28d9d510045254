# The IDE's RSpec formatter: the documentation report, failure dump included
# ("# ./spec/...:N" lines locate the failures), written to the file given
# after "--out"; while the IDE runs the tests, each example is also reported
# to the IDE as it runs.
require 'rspec/core'
require 'rspec/core/formatters/documentation_formatter'
require_relative 'solvanta_trace'

class SolvantaRSpecFormatter < RSpec::Core::Formatters::DocumentationFormatter
  # Registered as a formatter of its own; it listens to what its base does
  # and to the notifications the IDE's messages need.
  RSpec::Core::Formatters.register self, :start, :example_started, :example_passed, :example_failed,
                                   :example_pending, :close

  def start(notification)
    super
    SolvantaTrace.run_started(notification.count)
  end

  def example_started(notification)
    super if defined?(super)
    example = notification.example
    SolvantaTrace.test_started(example.file_path, example.description)
  end

  def example_passed(notification)
    super
    example = notification.example
    SolvantaTrace.test_finished(example.file_path, example.description, false)
  end

  # A pending example did not fail.
  def example_pending(notification)
    super
    example = notification.example
    SolvantaTrace.test_finished(example.file_path, example.description, false)
  end

  def example_failed(notification)
    super
    example = notification.example
    exception = example.execution_result.exception
    text = exception ? SolvantaTrace.text_of(exception.message) : ''
    message = text.lines.map(&:strip).reject(&:empty?).first(3).join(' ')
    SolvantaTrace.test_finished(example.file_path, example.description, true, [message])
  end

  def close(notification)
    super
    SolvantaTrace.run_finished
  end
end
