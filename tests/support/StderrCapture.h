#pragma once
// Collects what is written to std::cerr or std::cout for the life of the
// object.
#include <iostream>
#include <sstream>
#include <string>

namespace testsupport {

class StreamCapture {
public:
    explicit StreamCapture(std::ostream& stream) : m_stream(stream), m_old(stream.rdbuf(m_buffer.rdbuf())) {}
    ~StreamCapture() { m_stream.rdbuf(m_old); }
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    std::string text() const { return m_buffer.str(); }

private:
    std::ostringstream m_buffer;
    std::ostream& m_stream;
    std::streambuf* m_old;
};

class StderrCapture : public StreamCapture {
public:
    StderrCapture() : StreamCapture(std::cerr) {}
};

class StdoutCapture : public StreamCapture {
public:
    StdoutCapture() : StreamCapture(std::cout) {}
};

} // namespace testsupport
