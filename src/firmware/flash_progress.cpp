/*
 * Builds the progress payload as a JSON object holding two unsigned integers, current and total,
 * and writes it as compact text.
 */
#include "firmware/flash_progress.hpp"

#include "json/value.hpp"
#include "json/writer.hpp"

namespace relvo::firmware {

std::string flash_progress_to_json(const FlashProgress& progress) {
    const json::Value payload(json::Object{
        {"current", json::Value::from_unsigned(progress.current)},
        {"total", json::Value::from_unsigned(progress.total)},
    });
    return json::to_compact(payload);
}

}  // namespace relvo::firmware
