/*
 * Builds the string lists with which a component answers the framework's questions about its names
 * and capabilities.
 */
#include "modules/mobotix/mxpeg/ComponentIdentity.h"

namespace mx {

mxm::smart<mxmStringList> interfaceNamesOf(const ComponentIdentity& identity)
{
    mxm::smart<mxmStringList> names(new mxmStringList(identity.id, "IComponent"));
    for (const char* name : identity.interfaceNames) {
        names->addCopy(name);
    }
    return names;
}

mxm::smart<mxmStringList> capabilitiesOf(const ComponentIdentity& identity, const mxmString& key)
{
    if (key.equals("_id")) {
        return mxm::smart<mxmStringList>(new mxmStringList(identity.id));
    }
    // An empty list, not null, because the framework reads the result without a check.
    return mxm::smart<mxmStringList>(new mxmStringList);
}

} // namespace mx
