# Loaded first by every rspec run (see .rspec): makes the project folder and
# its pages folder loadable by name from any spec.
project_dir = File.expand_path("..", __dir__)
[project_dir, File.join(project_dir, "pages")].each do |dir|
  $LOAD_PATH.unshift(dir) unless $LOAD_PATH.include?(dir)
end

RSpec.configure do |config|
  config.expect_with :rspec do |expectations|
    expectations.include_chain_clauses_in_custom_matcher_descriptions = true
  end
  config.shared_context_metadata_behavior = :apply_to_host_groups
  config.filter_run_when_matching :focus
  config.order = :defined
end
