# RSpec formatter that writes one JUnit-style XML report per run, for build
# servers. Use it with:
#   rspec --require ./kelvorant_rspec_formatter.rb --format KelvorantRspecFormatter
# The report goes to the folder in KELVORANT_REPORT_DIR (default "reports").
require "fileutils"
require "rexml/document"
require "rspec/core"
require "rspec/core/formatters/base_formatter"

class KelvorantRspecFormatter < RSpec::Core::Formatters::BaseFormatter
  RSpec::Core::Formatters.register self, :example_passed, :example_failed, :example_pending, :dump_summary

  def initialize(output)
    super
    @results = []
  end

  def example_passed(notification)
    @results << [notification.example, :passed, nil]
  end

  def example_failed(notification)
    @results << [notification.example, :failed, notification.exception]
  end

  def example_pending(notification)
    @results << [notification.example, :pending, nil]
  end

  def dump_summary(summary)
    doc = REXML::Document.new
    doc << REXML::XMLDecl.new("1.0", "UTF-8")
    suite = doc.add_element("testsuite",
                            "name" => "rspec",
                            "tests" => summary.example_count.to_s,
                            "failures" => summary.failure_count.to_s,
                            "skipped" => summary.pending_count.to_s,
                            "time" => format("%.3f", summary.duration))
    @results.each do |example, status, exception|
      testcase = suite.add_element("testcase",
                                   "classname" => example.example_group.description,
                                   "name" => example.description,
                                   "file" => example.metadata[:file_path].to_s,
                                   "time" => format("%.3f", example.execution_result.run_time.to_f))
      case status
      when :failed
        failure = testcase.add_element("failure", "message" => exception.message.to_s)
        failure.text = (exception.backtrace || []).join("\n")
      when :pending
        testcase.add_element("skipped")
      end
    end
    write_report(doc)
  end

  private

  def write_report(doc)
    dir = ENV["KELVORANT_REPORT_DIR"] || "reports"
    FileUtils.mkdir_p(dir)
    path = File.join(dir, "rspec-#{Time.now.strftime('%Y%m%d%H%M%S')}-#{Process.pid}.xml")
    File.open(path, "w") { |file| doc.write(output: file, indent: 2) }
  end
end
