/*
 * Pins the application's fixed description and its permission rules, so that a change to either
 * shows up as a failed expectation. The description is built from an empty asset table, which
 * leaves the policy without script hashes. The grant table is checked as data first, and the gate
 * is then asked about single calls by name, context and window.
 */
#include "config/app_description.h"
#include "config/grants.h"

#include <gtest/gtest.h>

#include <set>

TEST(AppDescription, IdentityWindowAndPolicy)
{
    AppDescription d = build_app_context({});
    EXPECT_EQ(d.product_name, "VELM Compact");
    EXPECT_EQ(d.identifier, "com.orvan.velm");
    EXPECT_EQ(version_text(d.package.version), "0.1.5");
    EXPECT_EQ(d.version, version_text(d.package.version));
    EXPECT_EQ(d.window.label, "main");
    EXPECT_EQ(d.window.title, "VELM Compact");
    EXPECT_EQ(std::pair(d.window.width, d.window.height), std::pair(1366, 820));
    EXPECT_EQ(std::pair(d.window.min_width, d.window.min_height), std::pair(1024, 768));
    EXPECT_FALSE(d.window.max_width.has_value());
    EXPECT_EQ(d.release_policy,
        "default-src 'self'; object-src 'none'; base-uri 'none'; frame-ancestors 'none'; "
        "img-src 'self' blob: data:; font-src 'self'; style-src 'self' 'unsafe-inline'; "
        "script-src 'self'; connect-src ipc: http://ipc.localhost");
    // 1024 bytes are 16 x 16 pixels of four bytes each.
    EXPECT_EQ(d.window_icon.size(), 1024u);
}

// The hyphen and the plus sign belong to their parts and disappear when those are empty.
TEST(VersionText, PreReleaseAndBuildParts)
{
    EXPECT_EQ(version_text({1, 2, 3, "beta.1", "7"}), "1.2.3-beta.1+7");
    EXPECT_EQ(version_text({0, 1, 5, "", ""}), "0.1.5");
}

TEST(Grants, DistinctOperationsForMainAndLocalOnly)
{
    // The set drops repeated names, so the count below is of distinct operations and not of table
    // rows.
    std::set<std::string_view> names;
    for (auto const& g : grant_table()) {
        names.insert(g.operation);
        EXPECT_EQ(g.window, "main");
        EXPECT_EQ(g.context, CallContext::Local);
    }
    EXPECT_EQ(names.size(), 101u);  // the shell's default sets and the print service
}

TEST(Gate, GrantedAndRefusedCalls)
{
    struct Case { char const* name; CallContext context; char const* window; bool allowed; };
    // Names starting with shell. need a grant, and those hold for local calls from the main
    // window. Other names pass from any window as long as the call is local, even when no such
    // command exists. A remote call is refused in every row that has one.
    Case const cases[] = {
        {"shell.window.destroy", CallContext::Local, "main", true},
        {"shell.window.close", CallContext::Local, "main", false},
        {"shell.process.restart", CallContext::Local, "main", true},
        {"shell.process.exit", CallContext::Local, "main", false},
        {"shell.updater.download_and_install", CallContext::Local, "main", true},
        {"shell.opener.open", CallContext::Local, "main", true},
        {"shell.opener.reveal", CallContext::Local, "main", true},
        {"shell.print.page", CallContext::Local, "main", true},
        {"shell.print.page", CallContext::Remote, "main", false},
        {"shell.app.version", CallContext::Local, "other", false},
        {"shell.app.version", CallContext::Remote, "main", false},
        {"shell.window.set_title", CallContext::Local, "main", false},
        {"settings_get", CallContext::Local, "main", true},
        {"settings_get", CallContext::Local, "other", true},
        {"no_such_command", CallContext::Local, "main", true},  // the dispatcher answers it
        {"settings_get", CallContext::Remote, "main", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto passed = pass_gate(c.name, c.context, c.window);
        EXPECT_EQ(!passed.is_error(), c.allowed);
        // The text is the same whether the name, the window or the context caused the refusal.
        if (passed.is_error()) {
            EXPECT_EQ(passed.error().text, std::string("Command ") + c.name + " not allowed by ACL");
        }
    }
}
