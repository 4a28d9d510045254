# The IDE's Cucumber formatter: a short report of the scenarios run, one line
# each with its location and result, written to the file given after
# "--out". When "--out" names a folder (where other reports of the run go),
# nothing is written.
class SolvantaCucumberFormatter
  def initialize(config)
    @out = config.out_stream
    @lines = []
    config.on_event :after_test_case, &method(:on_after_test_case)
    config.on_event :finished_testing, &method(:on_finished_testing)
  end

  def on_after_test_case(event)
    test_case = event.test_case
    status = event.result.respond_to?(:to_sym) ? event.result.to_sym : event.result.class.name
    @lines << "#{test_case.location}: #{test_case.name}: #{status}"
  end

  def on_finished_testing(_event)
    text = @lines.map { |line| "#{line}\n" }.join
    if @out.respond_to?(:write)
      @out.write(text)
      @out.flush if @out.respond_to?(:flush)
    elsif @out.is_a?(String) && !@out.empty? && !File.directory?(@out)
      File.write(@out, text)
    end
  end
end
