# Reports a running RSpec or Cucumber test to the IDE's trace port: one TCP
# connection to 127.0.0.1 per message, the type, "|" and the payload. Used by
# the IDE's RSpec and Cucumber formatters. Nothing here may break or hang a
# test: connect and send give up after a second, the IDE's answer is waited
# for SOLVANTA_TRACE_REPLY_SECONDS (10 s unless the IDE says otherwise), and
# the first failure turns the sender off for the rest of the run after one
# line on standard error (nothing listening at all is silent).
require 'json'
require 'socket'

module SolvantaTrace
  SOCKET_TIMEOUT = 1.0
  REPLY_TIMEOUT = 10.0
  # A day: longer than any run, and still a bound.
  LONGEST_REPLY_TIMEOUT = 86_400.0
  PAUSE_POLL = 0.1
  RUNTIME_DIR = __dir__

  module_function

  def enabled?
    ENV['RUN_IN_SOLVANTA'] == 'true'
  end

  def tracing?
    enabled? && ENV['SOLVANTA_TRACE_EXECUTION'] == 'true'
  end

  def runtime_dir
    dir = ENV['SOLVANTA_RUNTIME_DIR'].to_s
    dir.empty? ? RUNTIME_DIR : dir
  end

  def valid_port(text)
    text = text.to_s.strip
    return 0 unless text =~ /\A\d{1,5}\z/
    port = text.to_i
    port > 0 && port < 65_536 ? port : 0
  end

  # Where the IDE writes its port file, first choice first: "solvanta" in the
  # user's session runtime folder, else the user's data folder.
  def port_files
    files = []
    session = ENV['XDG_RUNTIME_DIR'].to_s
    files << File.join(session, 'solvanta', 'solvanta.port') if session.start_with?('/')
    config = ENV['XDG_CONFIG_HOME'].to_s
    config = File.join(ENV['HOME'].to_s, '.config') unless config.start_with?('/')
    files << File.join(config, 'Brenmoor.Solvanta', 'solvanta.port')
  end

  # SOLVANTA_TRACE_PORT, else the port file the IDE writes at its start.
  def trace_port
    return valid_port(ENV['SOLVANTA_TRACE_PORT']) unless ENV['SOLVANTA_TRACE_PORT'].to_s.empty?
    port_files.each do |file|
      begin
        return valid_port(File.binread(file))
      rescue SystemCallError, IOError
        next
      end
    end
    0
  end

  # How long the IDE may take to answer a message: a slow IDE (a sanitized
  # build, a loaded machine) tells a longer wait in the run's environment.
  # Anything but a positive number of seconds keeps the usual wait, after
  # one line on standard error.
  def reply_timeout
    @reply_timeout ||= begin
      text = ENV['SOLVANTA_TRACE_REPLY_SECONDS'].to_s.strip
      if text.empty?
        REPLY_TIMEOUT
      elsif text =~ /\A(\d+(\.\d*)?|\.\d+)\z/ && text.to_f > 0
        [text.to_f, LONGEST_REPLY_TIMEOUT].min
      else
        complain("SOLVANTA_TRACE_REPLY_SECONDS is not a number of seconds (#{text.inspect}); " \
                 "waiting #{REPLY_TIMEOUT.to_i} s for each answer")
        REPLY_TIMEOUT
      end
    end
  end

  def complain(text)
    $stderr.puts("Solvanta: #{text}")
  rescue StandardError
    nil
  end

  # JSON with every character outside ASCII written as a \u escape.
  def ascii_json(value)
    JSON.generate(value, ascii_only: true)
  end

  @lock = Mutex.new
  @off = !enabled?

  def wait_for(socket, reading, seconds)
    ready = reading ? IO.select([socket], nil, nil, seconds) : IO.select(nil, [socket], nil, seconds)
    raise Errno::ETIMEDOUT, (reading ? 'no reply' : 'send') unless ready
  end

  # Sends one message; returns the bytes answered, or nil.
  def exchange(type, payload)
    @lock.synchronize do
      return nil if @off
      port = trace_port
      if port.zero?
        @off = true
        return nil
      end
      socket = nil
      begin
        socket = Socket.tcp('127.0.0.1', port, connect_timeout: SOCKET_TIMEOUT)
        data = "#{type}|#{payload}".dup.force_encoding(Encoding::BINARY)
        until data.empty?
          wait_for(socket, false, SOCKET_TIMEOUT)
          written = socket.write_nonblock(data, exception: false)
          data = data.byteslice(written..-1) if written.is_a?(Integer)
        end
        socket.close_write
        # The IDE closes the connection once it has read the message; waiting
        # for that keeps the messages in order.
        reply = ''.b
        loop do
          wait_for(socket, true, reply_timeout)
          chunk = socket.read_nonblock(65_536, exception: false)
          break if chunk.nil?
          reply << chunk unless chunk == :wait_readable
        end
        reply
      rescue Errno::ECONNREFUSED
        @off = true
        nil
      rescue StandardError => e
        @off = true
        complain("trace port #{port}: #{e.message}; reports stop here")
        nil
      ensure
        socket.close if socket && !socket.closed?
      end
    end
  end

  def send_message(type, payload)
    exchange(type, payload)
    nil
  end

  def send_json(type, value)
    send_message(type, ascii_json(value))
  end

  # Pausing -------------------------------------------------------------

  def parent_of(pid)
    stat = File.binread("/proc/#{pid}/stat")
    stat[(stat.rindex(')') + 2)..-1].split(' ')[1].to_i
  rescue StandardError
    0
  end

  # This process and its ancestors: the IDE names the pause file after the
  # process it launched, which may be a parent of this one.
  def process_chain
    @process_chain ||= begin
      chain = [Process.pid]
      pid = Process.ppid
      while pid > 1 && !chain.include?(pid) && chain.size < 64
        chain << pid
        pid = parent_of(pid)
      end
      chain
    end
  end

  def pause_dir
    dir = ENV['SOLVANTA_RUNTIME_TMP_DIR'].to_s
    dir.empty? ? File.join(runtime_dir, 'tmp') : dir
  end

  def paused?
    enabled? && process_chain.any? { |pid| File.exist?(File.join(pause_dir, "#{pid}.pause")) }
  end

  def hold_while_paused
    sleep(PAUSE_POLL) while paused?
  end

  # Text and paths --------------------------------------------------------

  # Paths are compared and sent as their bytes: without a locale Ruby takes
  # them as US-ASCII, and a folder named "prüfung" would make string
  # operations on them raise inside the test.
  def bytes_of(text)
    text.to_s.b
  end

  # UTF-8 text for JSON and messages; a byte that is not UTF-8 becomes the
  # Latin-1 character of that byte, as the IDE reads such bytes.
  def text_of(value)
    text = value.to_s.dup.force_encoding(Encoding::UTF_8)
    return text if text.valid_encoding?
    text.scrub { |bad| bad.unpack('C*').pack('U*') }
  end

  def absolute_path(path)
    File.expand_path(bytes_of(path), bytes_of(Dir.pwd))
  end

  # Runs a piece of reporting; a failure in it turns reporting off after one
  # line on standard error instead of failing the test it came from.
  def guarded
    yield
  rescue StandardError => e
    @off = true
    @tracer.disable if @tracer && @tracer.enabled? rescue nil
    complain("reporting failed (#{e.class}: #{text_of(e.message)}); reports stop here")
    nil
  end

  # Tracing -------------------------------------------------------------

  # The project folder: the nearest folder at or above the working folder
  # that holds a project file, else the working folder.
  def project_dir
    @project_dir ||= begin
      start = absolute_path('.')
      dir = start
      loop do
        break dir if (Dir.children(dir).any? { |name| name.b.end_with?('.tpr') } rescue false)
        parent = File.dirname(dir)
        break start if parent == dir
        dir = parent
      end
    end
  end

  def project_file?(path)
    @project_files ||= {}
    known = @project_files[path]
    return known unless known.nil?
    full = absolute_path(path)
    parts = full.split('/')
    @project_files[path] =
      full.start_with?(project_dir + '/') && !parts.include?('gems') && !parts.include?('vendor') &&
      !full.start_with?(absolute_path(RUNTIME_DIR) + '/') && File.file?(full)
  end

  def source_line(path, line)
    @sources ||= {}
    lines = (@sources[path] ||= File.readlines(path, encoding: 'BINARY') rescue [])
    lines[line - 1].to_s.strip
  end

  def trace_line(path, line)
    full = absolute_path(path)
    location = full + ':' + line.to_s
    send_message('TRACE', location + ':' + source_line(full, line))
    exchange('CHECK_BREAKPOINT', location)
    hold_while_paused
  end

  def tracer
    @tracer ||= TracePoint.new(:line) do |tp|
      guarded { trace_line(tp.path, tp.lineno) if !@off && project_file?(tp.path) }
    end
  end

  # Traces the project's lines while a test runs.
  def start_tracing
    tracer.enable if tracing? && !@off && !tracer.enabled?
  rescue StandardError => e
    complain("cannot trace: #{e.message}")
  end

  def stop_tracing
    tracer.disable if @tracer && @tracer.enabled?
  end

  # Messages ------------------------------------------------------------

  def run_started(count)
    return unless enabled?
    guarded do
      send_json('START', 'test_case_count' => count)
      send_message('PID', Process.pid.to_s)
    end
  end

  def test_started(file, name)
    return unless enabled?
    guarded do
      send_json('TESTSTART', reference(file, name))
      hold_while_paused
      start_tracing
    end
  end

  # A failed test also sends its failure messages.
  def test_finished(file, name, failed, messages = [])
    return unless enabled?
    stop_tracing
    guarded do
      send_json(failed ? 'TESTFAIL' : 'TESTPASS', reference(file, name))
      next unless failed
      messages = ['failed'] if messages.empty?
      messages.each do |message|
        send_message('OUTPUT', "#{text_of(name)}: #{text_of(message).gsub(/\e\[[0-9;]*m/, '').strip}")
      end
    end
  end

  def run_finished
    return unless enabled?
    stop_tracing
    guarded { send_message('CLOSE', '{}') }
  end

  def reference(file, name)
    { 'file_path' => text_of(absolute_path(file)), 'test_case' => text_of(name) }
  end
end
