#pragma once
// A short video made at test time with GStreamer (test pattern, VP8 in
// WebM), so that no media file is shipped with the tests.
#ifdef SOLVANTA_HAVE_GSTREAMER
#include <gst/gst.h>
#endif

#include <string>

namespace testsupport {

// Writes `seconds` of a 160x120 test pattern to `path`; false (and *error)
// when GStreamer cannot make it.
inline bool MakeTestVideo(const std::string& path, int seconds, std::string* error)
{
#ifdef SOLVANTA_HAVE_GSTREAMER
    GError* gerror = nullptr;
    if (!gst_init_check(nullptr, nullptr, &gerror)) {
        *error = gerror ? gerror->message : "gst_init_check failed";
        if (gerror)
            g_error_free(gerror);
        return false;
    }
    const std::string description = "videotestsrc num-buffers=" + std::to_string(seconds * 25) +
                                    " ! video/x-raw,width=160,height=120,framerate=25/1 ! vp8enc deadline=1 "
                                    "! webmmux ! filesink location=\"" + path + "\"";
    GstElement* pipeline = gst_parse_launch(description.c_str(), &gerror);
    if (!pipeline) {
        *error = gerror ? gerror->message : "cannot build the pipeline";
        if (gerror)
            g_error_free(gerror);
        return false;
    }
    if (gerror)
        g_error_free(gerror); // a warning only
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (!message) {
        *error = "no end of stream within 60 s";
    } else if (!ok) {
        GError* failure = nullptr;
        gst_message_parse_error(message, &failure, nullptr);
        *error = failure ? failure->message : "pipeline error";
        if (failure)
            g_error_free(failure);
    }
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
#else
    (void)path;
    (void)seconds;
    *error = "built without GStreamer";
    return false;
#endif
}

} // namespace testsupport
