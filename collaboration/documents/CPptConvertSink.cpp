/*
 * Creates the sink and stores the callback pointer without taking ownership.
 */
#include "CPptConvertSink.h"

std::unique_ptr<CPptConvertSink> CPptConvertSink::CreateInstance()
{
    return std::make_unique<CPptConvertSink>();
}

void CPptConvertSink::SetCallback(IPptConvertCallback* callback)
{
    m_callback = callback;
}
