// XmlNode handles are the addresses of elements of the current XML tree.
#pragma once

#include "annotix/host_types.h"
#include "app/app_handles.h"
#include "app/xml_tree.h"

namespace editor {

// The element behind a handle while its tree is the current one; null otherwise.
inline XmlElement* LiveElement(XmlNode handle) {
    XmlElement* element = FromHandle(handle);
    XmlTree* tree = CurrentXmlTree();
    return element != nullptr && tree != nullptr && tree->Contains(element) ? element : nullptr;
}

}  // namespace editor
