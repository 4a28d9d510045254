# The IDE's RSpec formatter: the documentation report, failure dump included
# ("# ./spec/...:N" lines locate the failures), written to the file given
# after "--out".
require 'rspec/core'
require 'rspec/core/formatters/documentation_formatter'

class SolvantaRSpecFormatter < RSpec::Core::Formatters::DocumentationFormatter
  # Registered as a formatter of its own; it listens to what its base does.
  RSpec::Core::Formatters.register self
end
