# Tasks the Kelvorant CT server runs on this project: the test files of a
# build, in the order the server asks for, with results as JUnit XML.
require "fileutils"

namespace :kelvorant do

  def kelvorant_ordered_files(all_files)
    wanted = (ENV["KELVORANT_FILES"] || "").split(",").map(&:strip).reject(&:empty?)
    return all_files if wanted.empty?
    wanted.map { |name| all_files.find { |f| File.basename(f) == name } }.compact
  end

  def kelvorant_reports_dir
    dir = ENV["KELVORANT_REPORTS_DIR"] || File.join(File.dirname(__FILE__), "reports")
    FileUtils.mkdir_p(dir)
    dir
  end

  desc "Lists the test files of this project"
  task :list_files do
    puts kelvorant_ordered_files(Dir.glob("spec/**/*_spec.rb").sort)
  end

end
