// Any settings-file bytes or peer payload: the record readers and the device
// settings merge take whatever decodes, without a crash.
#include "AVPropReport.h"
#include "AVPropRequest.h"
#include "AVSetting.h"
#include "DeviceConfig.h"
#include "LoginInfo.h"
#include "ProxySetting.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AMFVariant value;
    if (!AMFVariant::Deserialize(data, size, value))
        return 0;
    LoginInfo::FromVariant(value).ToVariant();
    ProxySetting::FromVariant(value).ToVariant();
    DeviceConfig::FromVariant(value["Config1"]).ToVariant();
    AVPropReport::FromVariant(value).ToVariant();
    AVPropRequest::FromVariant(value).ToVariant();
    AVSetting::Merge(value, value);
    AVSetting::Merge(AMFVariant(), value);
    return 0;
}
