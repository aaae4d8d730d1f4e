/*
 * Forwards Lock and Unlock to the recursive section created with the object.
 */
#include "CLockPolicy.h"

CLockPolicy::CLockPolicy() : m_section(std::make_unique<CRecursiveSection>()) {}

CLockPolicy::~CLockPolicy() = default;

void CLockPolicy::Lock() { m_section->lock(); }

void CLockPolicy::Unlock() { m_section->unlock(); }
