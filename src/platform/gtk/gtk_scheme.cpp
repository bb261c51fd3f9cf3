// gtk_scheme.cpp: finishing scheme requests and posting work to the main thread.
#include <memory>

#include "platform/gtk/gtk_internal.h"

namespace stowra::platform::gtk {
namespace {

gboolean run_task(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  // One run per post: returning G_SOURCE_CONTINUE would repeat the task on every turn of the loop.
  return G_SOURCE_REMOVE;
}

// GLib calls this once the task has run, at once or from the loop, so run_task must not free it.
void delete_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

void delete_body(gpointer data) { delete static_cast<std::string*>(data); }

}  // namespace

void run_on_main(std::function<void()> task) {
  // The task is moved to the heap because a queued one outlives this call.
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)),
                             delete_task);
}

void finish_scheme_request(WebKitURISchemeRequest* request, int status, const std::string& content_type,
                           std::string body, const HeaderList& headers) {
  // The body moves into the GBytes without a copy: frames reach 75 MiB.
  auto* owned = new std::string(std::move(body));
  // The bytes point into the string's own buffer, so `owned` must stay unchanged until delete_body
  // frees it with the last reference.
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(), delete_body, owned);
  const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), soup_status_get_phrase(status));
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  SoupMessageHeaders* http = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(http, "Content-Type", content_type.c_str());
  soup_message_headers_set_content_length(http, length);
  // Replacing, not appending: of two entries with one name the later wins, and an entry named
  // Content-Type overrides the value set above.
  for (const auto& [name, value] : headers) soup_message_headers_replace(http, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, http);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  // Only our own references go here; the response holds the stream, and the stream the bytes,
  // until the body is read.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace stowra::platform::gtk
