// The settings commands as the page reaches them: through build/velm-cmd,
// arguments and answers in JSON.
#include "support/temp_folder.h"
#include "support/velm_cmd.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

TEST(SettingsDriver, CommandsAnswerThroughTheDispatcher)
{
    TempDataFolder home;
    // HOME and XDG_DATA_HOME both point into the temporary folder, so a data folder looked up
    // through either one lands there and not in the user's own files.
    std::vector<std::string> environment{"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "xdg").string(),
        "TZ=Asia/Ho_Chi_Minh"};
    // Each input line is a command name, a space and its JSON arguments. All six go to one run, so
    // settings_get sees what the three updates before it stored.
    DriverRun run = run_velm_cmd(environment,
        "settings_store_update {\"input\":{\"storeName\":\" Tạp  hóa Minh \",\"storePhone\":\"0901\",\"storeAddress\":\"12 Lê Lợi\\r\\n\\r\\nQ1\"}}\n"
        "settings_printer_update {\"input\":{\"printerName\":\"XP-58\",\"paperSize\":\"58\"}}\n"
        "settings_qr_update {\"input\":{\"bankName\":\"ACB\",\"accountNumber\":\"123\",\"accountHolder\":\"trần b\","
        "\"qrImageMimeType\":\"image/jpeg\",\"qrImageBytes\":[255,216,255,0],\"removeImage\":false}}\n"
        "settings_get {}\n"
        "settings_printer_update {\"input\":{\"printerName\":\"\"}}\n"
        "settings_qr_update {\"input\":{\"bankName\":\"ACB\",\"accountNumber\":\"\",\"accountHolder\":\"\","
        "\"qrImageMimeType\":\"\",\"qrImageBytes\":[],\"removeImage\":false}}\n");
    // The last two commands are refused, yet the exit code must be 0: a refusal is an err line in
    // the output, not a failed run.
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The time stamp is the one part that changes from run to run.
    std::string out = std::regex_replace(run.out, std::regex(R"("updatedAt":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}")"), R"("updatedAt":"T")");
    // The double blank in the typed name has become one, and CR LF CR LF one line feed. In a raw
    // string \n is a backslash and an n, just as JSON prints it.
    std::string const stored = R"({"storeName":"Tạp hóa Minh","storePhone":"0901","storeAddress":"12 Lê Lợi\nQ1",)";
    std::string const printer = R"("printerName":"XP-58","paperSize":"58",)";
    std::string const full = stored + printer
        + R"("bankName":"ACB","accountNumber":"123","accountHolder":"TRẦN B","qrImageMimeType":"image/jpeg","qrImageBytes":[255,216,255,0],"updatedAt":"T"})";
    // The answers grow with each update: the first still has paper size 80 and empty bank fields,
    // the second adds the printer, the third the bank and picture. The missing paperSize is
    // answered as a plain string, the incomplete bank fields as an object with a code.
    std::string const expected = "ok " + stored + R"("printerName":"","paperSize":"80","bankName":"","accountNumber":"","accountHolder":"","qrImageMimeType":"","qrImageBytes":[],"updatedAt":"T"})" "\n"
        "ok " + stored + printer + R"("bankName":"","accountNumber":"","accountHolder":"","qrImageMimeType":"","qrImageBytes":[],"updatedAt":"T"})" "\n"
        "ok " + full + "\n"
        "ok " + full + "\n"
        "err \"invalid args `input` for command `settings_printer_update`: missing field `paperSize`\"\n"
        "err {\"code\":\"VALIDATION_ERROR\",\"message\":\"Vui lòng nhập đủ ngân hàng, số tài khoản và tên chủ tài khoản.\"}\n";
    EXPECT_EQ(out, expected);
}
