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
