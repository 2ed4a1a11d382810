// Who is calling, as both crossings decide it: the rule alone, without GTK.
#include "shell/channel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr char const* page = "velm://localhost/index.html";
constexpr char const* origin = "velm://localhost";

// The facts are, in order, whether the call came from our view, the address that view shows, the
// origin stated and whether the call is framed. Rows that stop early leave the rest at their
// defaults.
struct Case {
    char const* label;
    CallerFacts facts;
    CallContext expected;
};

// Turns the value into a word so that a failed comparison prints Local or Remote.
std::string context_name(CallContext context) { return context == CallContext::Local ? "Local" : "Remote"; }

}  // namespace

TEST(ChannelCaller, OnlyThisWindowsViewShowingOurPageWithOurOriginCallsAsItself)
{
    auto const Local = CallContext::Local;
    auto const Remote = CallContext::Remote;
    Case const cases[] = {
        // A script message: the view and what it shows decide.
        {"a message from our view on our page", {true, page}, Local},
        {"a message from our view on the origin alone", {true, origin}, Local},
        {"a message from our view on a query", {true, "velm://localhost?tab=sales"}, Local},
        {"a message from our view on a fragment", {true, "velm://localhost#sales"}, Local},
        {"a message from another view on our page", {false, page}, Remote},
        {"a message from our view showing nothing yet", {true, nullptr}, Remote},
        {"a message from our view on about:blank", {true, "about:blank"}, Remote},
        {"a message from our view on a longer host", {true, "velm://localhost.example/index.html"}, Remote},
        {"a message from our view on a host with our name in front", {true, "velm://localhostile/"}, Remote},
        {"a message from our view with a user part", {true, "velm://localhost@example.com/"}, Remote},
        {"a message from our view on another scheme", {true, "https://localhost/index.html"}, Remote},
        {"a message from our view on our address inside another", {true, "https://example.com/velm://localhost/"}, Remote},
        {"a message stating another origin", {true, page, "https://example.com"}, Remote},
        {"a message stating our origin", {true, page, origin}, Local},
        // A framed call: the view, what it shows and the stated origin decide.
        {"a framed call from our page", {true, page, origin, true}, Local},
        {"a framed call stating no origin", {true, page, nullptr, true}, Remote},
        {"a framed call from an opaque origin", {true, page, "null", true}, Remote},
        {"a framed call from another origin", {true, page, "https://example.com", true}, Remote},
        {"a framed call stating our origin with a path", {true, page, "velm://localhost/", true}, Remote},
        {"a framed call from localhost over http", {true, page, "http://localhost", true}, Remote},
        {"a framed call from another view", {false, page, origin, true}, Remote},
        {"a framed call while our view shows another page", {true, "https://example.com/", origin, true}, Remote},
        {"a framed call while our view shows nothing", {true, nullptr, origin, true}, Remote},
    };
    for (auto const& c : cases) {
        // The label goes into the failure message, since the loop runs on after a mismatch and
        // several rows may fail in one run.
        EXPECT_EQ(context_name(calling_context(c.facts)), context_name(c.expected)) << c.label;
    }
}

TEST(ChannelCaller, OurPageIsTheAssetOriginAloneOrFollowedByAPathQueryOrFragment)
{
    struct Page {
        char const* uri;
        bool own;
    };
    Page const pages[] = {
        {"velm://localhost", true},
        {"velm://localhost/", true},
        {"velm://localhost/products/index.html", true},
        {"velm://localhost?x=1", true},
        {"velm://localhost#top", true},
        {nullptr, false},
        {"", false},
        {"velm://localhos", false},
        {"velm://localhost:8080/", false},
        {"velm://localhost.", false},
        {"velm://localhostx", false},
        {"velm:/localhost/", false},
        {"ipc://localhost/units_list", false},
    };
    for (auto const& p : pages)
        EXPECT_EQ(is_own_page(p.uri), p.own) << (p.uri ? p.uri : "(null)");
}
