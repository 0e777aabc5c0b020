// PLACEHOLDER: replaced by property persistence.
#include "anigif/surface/ucAniGIF.h"

namespace anigif {
void ucAniGIF::OnReadProperties(const store::PropertyBag&) {}
void ucAniGIF::OnWriteProperties(store::PropertyBag&) {}
}  // namespace anigif
