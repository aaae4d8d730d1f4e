#pragma once
// What the file-transfer panel shows, with its values before any call.

#include <QString>

#include <cstdint>

struct TransferPanelState
{
    std::int32_t progress = 0;
    QString caption = QStringLiteral("caption");
    QString fileName = QStringLiteral("a.rar");
    QString nameText;
    std::int64_t fileSize = 12322;
    std::int64_t progressSize = 12300;
    std::int32_t status = 0;
};
