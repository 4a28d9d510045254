# The IDE's Cucumber formatter: a short report of the scenarios run, one line
# each with its location and result, written to the file given after
# "--out". When "--out" names a folder (where other reports of the run go),
# nothing is written. While the IDE runs the tests, each scenario is also
# reported to the IDE as it runs.
require_relative 'solvanta_trace'

class SolvantaCucumberFormatter
  def initialize(config)
    @out = config.out_stream
    @lines = []
    @reported_start = false
    subscribe(config, %i[test_run_started], :on_run_started) || count_through_filter(config)
    subscribe(config, %i[test_case_started before_test_case], :on_test_case_started)
    subscribe(config, %i[test_case_finished after_test_case], :on_after_test_case)
    subscribe(config, %i[test_run_finished finished_testing], :on_finished_testing)
  end

  # Listens to the first of the event names this Cucumber knows (later
  # versions renamed the events of 2.x). False when it knows none.
  def subscribe(config, names, handler)
    names.each do |name|
      begin
        config.on_event(name, &method(handler))
        return true
      rescue NameError, ArgumentError
        next
      end
    end
    false
  end

  # Cucumber 2.x announces no test count: a filter at the end of its chain
  # holds the test cases until all are known, reports their number, then
  # passes them on (through a new quit filter, so that a run told to stop
  # still stops).
  def count_through_filter(config)
    return unless config.respond_to?(:filters) && config.filters.is_a?(Array) && defined?(Cucumber::Core::Filter)
    config.filters << SolvantaCucumberFormatter.counting_filter.new(method(:report_start))
  end

  def self.counting_filter
    @counting_filter ||= Cucumber::Core::Filter.new(:on_count) do
      def test_case(test_case)
        (@held ||= []) << test_case
        self
      end

      def done
        held = @held || []
        on_count.call(held.size)
        target = defined?(Cucumber::Filters::Quit) ? Cucumber::Filters::Quit.new.with_receiver(receiver) : receiver
        held.each { |test_case| target.test_case(test_case) }
        target.done
        self
      end
    end
  end

  def report_start(count)
    return if @reported_start
    @reported_start = true
    SolvantaTrace.run_started(count)
  end

  def on_run_started(event)
    report_start(event.test_cases.size)
  end

  def on_test_case_started(event)
    test_case = event.test_case
    SolvantaTrace.test_started(test_case.location.file, test_case.name)
  end

  def on_after_test_case(event)
    test_case = event.test_case
    result = event.result
    status = result.respond_to?(:to_sym) ? result.to_sym : result.class.name
    @lines << "#{test_case.location}: #{test_case.name}: #{status}"
    failed = result.respond_to?(:failed?) && result.failed?
    exception = failed && result.respond_to?(:exception) ? result.exception : nil
    message = exception ? SolvantaTrace.text_of(exception.message) : ''
    SolvantaTrace.test_finished(test_case.location.file, test_case.name, failed,
                                [message.lines.map(&:strip).reject(&:empty?).first(3).join(' ')].reject(&:empty?))
  end

  def on_finished_testing(_event)
    text = @lines.map { |line| "#{line}\n" }.join
    if @out.respond_to?(:write)
      @out.write(text)
      @out.flush if @out.respond_to?(:flush)
    elsif @out.is_a?(String) && !@out.empty? && !File.directory?(@out)
      File.write(@out, text)
    end
    SolvantaTrace.run_finished
  end
end
