/*
 * Gives the virtual destructor of PageLayout its single out-of-line definition.
 */
#include "model/PageLayout.h"

PageLayout::~PageLayout() = default;
