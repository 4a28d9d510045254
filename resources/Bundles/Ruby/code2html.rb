# Prints an HTML rendering of a source file for printing: every line kept,
# tabs expanded, comments, strings and keywords coloured.
#   ruby code2html.rb FILE
# The file is read as UTF-8; bytes that are not UTF-8 become U+FFFD.

TAB_WIDTH = 4

KEYWORDS = %w[
  alias and async await begin break case catch class const def defined? do
  else elif elsif end ensure except export extends false finally for from
  function if import in lambda let module new next nil none None not null or
  pass raise require rescue retry return self super then this throw true True
  False try undef unless until var when while with yield
].freeze

def escape_html(text)
  text.gsub('&', '&amp;').gsub('<', '&lt;').gsub('>', '&gt;').gsub('"', '&quot;').gsub("'", '&#39;')
end

def expand_tabs(line)
  out = +''
  line.each_char do |c|
    if c == "\t"
      out << ' ' * (TAB_WIDTH - out.length % TAB_WIDTH)
    else
      out << c
    end
  end
  out
end

def span(colour, text, bold = false)
  inner = escape_html(text)
  inner = "<b>#{inner}</b>" if bold
  "<font color=\"#{colour}\">#{inner}</font>"
end

def comment_prefix(path)
  case File.extname(path).downcase
  when '.js', '.ts', '.java', '.c', '.cpp', '.h', '.cs', '.go', '.swift', '.kt' then '//'
  when '.sql' then '--'
  else '#'
  end
end

# One line at a time: strings and comments that span lines are coloured
# per line, which is enough for a printout.
def render_line(line, comment)
  out = +''
  i = 0
  while i < line.length
    rest = line[i..]
    if rest.start_with?(comment)
      out << span('#008000', rest)
      break
    elsif ['"', "'", '`'].include?(line[i])
      quote = line[i]
      j = i + 1
      j += (line[j] == '\\' ? 2 : 1) while j < line.length && line[j] != quote
      out << span('#A31515', line[i..j])
      i = j + 1
    elsif (word = rest[/\A[A-Za-z_][A-Za-z0-9_]*\??/])
      out << (KEYWORDS.include?(word) ? span('#0000C0', word, true) : escape_html(word))
      i += word.length
    else
      out << escape_html(line[i])
      i += 1
    end
  end
  out
end

path = ARGV[0]
abort 'usage: ruby code2html.rb FILE' unless path

text = File.binread(path).force_encoding(Encoding::UTF_8).scrub("\uFFFD")
comment = comment_prefix(path)
$stdout.set_encoding(Encoding::UTF_8)
puts '<html><head><meta charset="utf-8"></head><body>'
puts '<pre>'
text.each_line do |raw|
  puts render_line(expand_tabs(raw.chomp), comment)
end
puts '</pre>'
puts '</body></html>'
