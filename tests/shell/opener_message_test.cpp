/*
 * Checks that the message for a folder that could not be opened names the directory part of the
 * file's path, with spaces and Vietnamese letters kept.
 */
#include "shell/opener_message.h"

#include <gtest/gtest.h>

TEST(OpenerMessage, NamesTheFolderHoldingTheFile)
{
    struct Case { char const* file; char const* message; };
    // A file directly under the root must name "/", not an empty folder.
    Case const cases[] = {
        {"/home/chu/.local/share/velm/backups/velm-sao-luu-1.sqlite3",
            "Không mở được thư mục trên máy này. Vui lòng tự mở thư mục: /home/chu/.local/share/velm/backups"},
        {"/srv/Cửa hàng/sao lưu/bản 1.sqlite3", "Không mở được thư mục trên máy này. Vui lòng tự mở thư mục: /srv/Cửa hàng/sao lưu"},
        {"/velm.sqlite3", "Không mở được thư mục trên máy này. Vui lòng tự mở thư mục: /"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(folder_open_failure(c.file), c.message);
    }
}
