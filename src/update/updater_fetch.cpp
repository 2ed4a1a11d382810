/*
 * Runs one blocking libcurl GET per call and delivers the body to a string or to an open
 * descriptor. Both public fetches fill a Sink and hand it to perform, which sets up the handle and
 * starts the transfer. While it runs, libcurl calls on_body, on_header and on_transfer_progress,
 * which share that Sink. They can only tell libcurl to stop, so they leave the reason in the Sink,
 * and transfer_error reads it together with libcurl's code to choose the text.
 */
#include "update/updater_fetch.h"

#include "update/updater_failure.h"

#include <curl/curl.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <system_error>

namespace {

void global_init_once()
{
    // Worker threads may fetch at the same time; call_once makes the later ones wait until the
    // global set-up has finished.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Frees the handle on every way out of perform, after the returned error has been built, because
// transfer_error still queries the handle.
struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

// What the write callback knows; it stops the transfer by answering fewer
// bytes than it was given.
struct Sink {
    CURL* handle = nullptr;
    uint64_t max_bytes = 0;
    // Stays at or below max_bytes, since on_body refuses a block before counting it.
    uint64_t received = 0;
    bool over_cap = false;
    std::optional<AppError> write_failure;  // a write to the file failed
    // When set, the body goes here and fd is not used; it also tells transfer_error that the
    // manifest was being fetched, not a package.
    std::string* memory = nullptr;
    int fd = -1;
    FetchProgress const* progress = nullptr;
    bool started = false;
    // The program is closing when it turns true.
    std::atomic<bool> const* cancel = nullptr;
    // Set: a stretch this long without a byte stops the transfer.
    std::optional<std::chrono::milliseconds> silence_limit;
    std::chrono::steady_clock::time_point last_byte = std::chrono::steady_clock::now();
    bool silent_too_long = false;

    // Reports the start once, however often it is called: on_body calls it for each block, and
    // perform once more at the end. It needs the handle, which perform sets before the transfer.
    void announce()
    {
        if (started)
            return;
        started = true;
        if (progress && progress->started) {
            // libcurl gives -1 when the server announced no length, and that becomes an empty
            // optional rather than a huge unsigned number.
            curl_off_t length = -1;
            curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            progress->started(length >= 0 ? std::optional<uint64_t>(static_cast<uint64_t>(length)) : std::nullopt);
        }
    }
};

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    size_t const bytes = size * count;
    sink->last_byte = std::chrono::steady_clock::now();
    sink->announce();
    // Subtracting cannot wrap because received never passes max_bytes, while adding bytes to
    // received could overflow. With a cap of 100 and 90 received, a block of 20 exceeds the 10
    // left and is refused whole, and a block of 10 still fits.
    if (bytes > sink->max_bytes - sink->received) {
        sink->over_cap = true;
        return 0;
    }
    if (sink->memory) {
        sink->memory->append(data, bytes);
    } else {
        // write may take only part of a block: if 10000 of 16384 bytes go out, the next round
        // writes the remaining 6384. An interrupted call is repeated from the same place.
        for (size_t written = 0; written < bytes;) {
            ssize_t n = ::write(sink->fd, data + written, bytes - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                sink->write_failure = app_error_from_io(std::error_code(errno, std::system_category()));
                return 0;
            }
            written += static_cast<size_t>(n);
        }
    }
    // Counted and reported only after the whole block is stored, so a refused or failed block
    // never reaches the progress callback.
    sink->received += bytes;
    if (sink->progress && sink->progress->chunk)
        sink->progress->chunk(bytes);
    return bytes;
}

// Headers count as a sign of life too, so a server that answers or redirects before sending a body
// restarts the silence clock.
size_t on_header(char*, size_t size, size_t count, void* user)
{
    static_cast<Sink*>(user)->last_byte = std::chrono::steady_clock::now();
    return size * count;
}

// libcurl calls it often while bytes flow and about once a second while
// none do; answering 1 stops the transfer.
int on_transfer_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* sink = static_cast<Sink*>(user);
    // Cancel is tested first, so silent_too_long stays false when the program is closing and
    // transfer_error can tell the two stops apart.
    if (sink->cancel && sink->cancel->load())
        return 1;
    if (sink->silence_limit && std::chrono::steady_clock::now() - sink->last_byte > *sink->silence_limit) {
        sink->silent_too_long = true;
        return 1;
    }
    return 0;
}

// Cuts the address down to its host for error texts. After "https" the separator ends at index 8,
// and the host runs to the first slash, question mark or hash, or to the end; a written port stays
// in.
std::string host_of(std::string const& url)
{
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of("/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

AppError transfer_error(CURLcode code, char const* detail_buffer, Sink const& sink, FetchOptions const& options, std::string const& url)
{
    // The Sink's own reasons come first: when on_body stops the transfer, libcurl reports just a
    // general write error, which would hide the cap or the file failure.
    if (sink.over_cap || code == CURLE_FILESIZE_EXCEEDED)
        return internal(sink.memory ? update_messages::update_manifest_too_large : update_messages::update_package_too_large);
    if (sink.write_failure)
        return updater_file_failure(update_messages::package_write_failed, *sink.write_failure);
    // libcurl may leave the buffer empty; its general text for the code is used then.
    std::string detail = detail_buffer && *detail_buffer ? detail_buffer : curl_easy_strerror(code);
    std::string const host = host_of(url);
    switch (code) {
    // Under ConnectAndSilence no total limit is set, so this code comes from the connect limit; a
    // later silence arrives as an aborted callback instead.
    case CURLE_OPERATION_TIMEDOUT:
        return internal("network: the update server " + host + " timed out after " + std::to_string(options.timeout_ms) + " ms");
    case CURLE_ABORTED_BY_CALLBACK:
        if (sink.silent_too_long)
            return internal("network: the update server " + host + " timed out: nothing arrived for " + std::to_string(options.timeout_ms)
                + " ms");
        return internal("network: the transfer from " + host + " was stopped because the program is closing");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return internal("network: could not connect to the update server " + host + " (" + detail + ")");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return internal("network: could not connect securely to the update server " + host
            + ": its certificate is not trusted or TLS 1.2 is not offered (" + detail + ")");
    // perform has already refused a first address that is not https, so a redirect is what leads
    // here.
    case CURLE_UNSUPPORTED_PROTOCOL:
        return internal("network: the update server " + host + " sent us to an address that is not https (" + detail + ")");
    case CURLE_PARTIAL_FILE:
        return internal("network: the download from " + host + " ended early after " + std::to_string(sink.received) + " bytes ("
            + detail + ")");
    case CURLE_HTTP_RETURNED_ERROR: {
        long status = 0;
        // The handle is still open here, as perform calls this function before its own handle goes
        // out of scope.
        curl_easy_getinfo(sink.handle, CURLINFO_RESPONSE_CODE, &status);
        return internal("network: the update server " + host + " answered HTTP " + std::to_string(status));
    }
    default:
        return internal("network: the transfer from " + host + " failed (" + detail + ")");
    }
}

// Expects a Sink with its cap and its target already set, and fills in the handle, the cancel flag
// and the silence limit itself. The Sink must outlive the call, as libcurl holds a plain pointer
// to it.
Result<uint64_t> perform(std::string const& url, FetchOptions const& options, Sink& sink)
{
    if (!is_https_url(url))
        return internal("endpoint: only https addresses may be fetched, not " + url);
    global_init_once();
    Easy easy(curl_easy_init());
    if (!easy)
        return internal("network: the HTTPS client could not start");
    CURL* h = easy.get();
    sink.handle = h;
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for time-outs
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (options.test_ca_file) {
        curl_easy_setopt(h, CURLOPT_CAINFO, options.test_ca_file->c_str());
        // Clears the default certificate folder as well, so that the given file alone decides
        // which authorities count.
        curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    }
    if (options.timeout_scope == TimeoutScope::WholeTransfer)
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options.timeout_ms);
    else
        sink.silence_limit = std::chrono::milliseconds(options.timeout_ms);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.timeout_ms);
    // Without it an HTTP error page would be delivered as the body and the transfer would count as
    // a success.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, options.user_agent.c_str());
    // Lets libcurl refuse an announced length over the cap before the body arrives; on_body still
    // counts the real bytes, since a length may be missing.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &sink);
    sink.cancel = options.cancel;
    // The silence clock starts here, so connecting uses part of the first stretch: with a limit of
    // 12000 ms and 5000 ms spent connecting, about 7000 ms remain for the first header.
    sink.last_byte = std::chrono::steady_clock::now();
    if (sink.cancel || sink.silence_limit) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_transfer_progress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &sink);
        // libcurl leaves the progress callback off by default, so neither cancelling nor the
        // silence limit would work without this.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }
    CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK)
        return transfer_error(code, detail, sink, options, url);
    sink.announce();  // an empty body still starts and ends
    return sink.received;
}

}

bool is_https_url(std::string_view url)
{
    constexpr std::string_view scheme = "https://";
    // The size test comes first and makes the index valid: the scheme alone has 8 characters and
    // is refused, and a third slash in place of a host is refused too.
    return url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme && url[scheme.size()] != '/';
}

Result<std::string> fetch_to_memory(std::string const& url, FetchOptions const& options)
{
    std::string body;
    Sink sink;
    sink.max_bytes = options.max_bytes;
    sink.memory = &body;
    // On failure this returns at once and the partly filled body is dropped, so the caller gets a
    // complete body or an error.
    TRY(perform(url, options, sink));
    return body;
}

// The descriptor stays the caller's: it is neither closed nor rewound here. After a failure the
// bytes already written remain in the file, so the caller has to discard it.
Result<uint64_t> fetch_to_file(std::string const& url, FetchOptions const& options, int fd, FetchProgress const& progress)
{
    Sink sink;
    sink.max_bytes = options.max_bytes;
    sink.fd = fd;
    sink.progress = &progress;
    return perform(url, options, sink);
}
