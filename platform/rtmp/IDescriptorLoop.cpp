/*
 * Yields null unless the calling thread's Qt dispatcher also implements IDescriptorLoop.
 */
#include "IDescriptorLoop.h"

#include <QAbstractEventDispatcher>

IDescriptorLoop* IDescriptorLoop::OfThisThread() {
  return dynamic_cast<IDescriptorLoop*>(QAbstractEventDispatcher::instance());
}
