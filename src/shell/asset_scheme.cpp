/*
 * Answers WebKit's requests for the asset scheme through a GTask. on_asset_request creates a job,
 * a worker fills in its response, and on_asset_resolved turns that into WebKit's reply and frees
 * the job. The job is the only state the steps share, and they use it one after the other.
 */
#include "shell/asset_scheme.h"

#include "config/assets.h"
#include "shell/glib_owned.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Each request is resolved (looked up, decompressed) on a worker thread,
// several at once; the table is immutable. The answer is handed to
// WebKit back on the main thread, the only one allowed to touch it.
struct AssetJob {
    // Borrowed from the caller of register_asset_scheme.
    AppDescription const* description;
    std::string uri;
    GOwned<WebKitURISchemeRequest> request;
    AssetResponse response;
};

void on_asset_resolved(GObject*, GAsyncResult*, gpointer data)
{
    // Takes back the job allocated in on_asset_request; leaving this function frees it and drops
    // its reference to the request.
    std::unique_ptr<AssetJob> job(static_cast<AssetJob*>(data));
    AssetResponse& response = job->response;
    auto bytes = bytes_of(std::move(response.body));
    GOwned<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GOwned<WebKitURISchemeResponse> reply(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(response.status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (auto const& [name, value] : response.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
        if (name == "Content-Type")
            webkit_uri_scheme_response_set_content_type(reply.get(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(reply.get(), headers);  // takes them
    webkit_uri_scheme_request_finish_with_response(job->request.get(), reply.get());
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer data)
{
    // The URI is copied here so that the worker need not touch the request, and the extra
    // reference keeps the request alive until it is answered.
    auto* job = new AssetJob{static_cast<AppDescription const*>(data), webkit_uri_scheme_request_get_uri(request),
        g_owned_ref(request), {}};
    GOwned<GTask> task(g_task_new(nullptr, nullptr, on_asset_resolved, job));
    // No destroy function: on_asset_resolved frees the job, and a second owner would free it
    // twice.
    g_task_set_task_data(task.get(), job, nullptr);
    g_task_run_in_thread(task.get(), [](GTask* task, gpointer, gpointer task_data, GCancellable*) {
        auto* job = static_cast<AssetJob*>(task_data);
        job->response = serve_app_asset(job->description->assets, job->description->release_policy, job->uri);
        // Returned after the response is written, since this is what lets on_asset_resolved run
        // and read it.
        g_task_return_boolean(task, TRUE);
    });
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, AppDescription const& description)
{
    webkit_web_context_register_uri_scheme(context, std::string(asset_scheme).c_str(), on_asset_request,
        const_cast<AppDescription*>(&description), nullptr);
}
