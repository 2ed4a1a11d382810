#include "contract/reply.h"

CommandReply refusal_reply(std::string_view text)
{
    JsonWriter writer;
    writer.text(text);
    return {false, writer.release()};
}

CommandReply reply_from_encoded(Result<std::string> encoded)
{
    if (encoded.is_error())
        return refusal_reply("JSON error: " + encoded.error().message);  // the partly written text is gone
    return {true, encoded.release_value()};
}

std::string app_error_to_reply(AppError error)
{
    ErrorCodeAndMessage pair = error_code_and_message(error);
    JsonWriter writer;
    writer.begin_object();
    writer.key("code");
    writer.text(pair.code);
    writer.key("message");
    writer.text(pair.message);  // a text that is not UTF-8 is written with U+FFFD in its place
    writer.end_object();
    return writer.release();
}
