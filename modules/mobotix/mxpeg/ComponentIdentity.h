// How a component names itself to the framework: its identifier and the interface
// names it answers to. IdentifiedComponent answers getInterfaceNames and
// getCapabilities from that; ComponentInvoker<C> is the installable invoker of C,
// answering alike and making new instances.
#pragma once

#include "modules/mobotix/mxpeg/MxInterfaces.h"
#include "modules/mobotix/mxpeg/mxmObject.h"

#include <span>

namespace mx {

struct ComponentIdentity {
    // The component's name: its class name without namespace.
    const char* id;
    // The interfaces it is requested by, besides its own name and "IComponent".
    std::span<const char* const> interfaceNames;
};

// id, "IComponent", then the interface names.
mxm::smart<mxmStringList> interfaceNamesOf(const ComponentIdentity& identity);
// For "_id" a list holding the id; empty for every other key.
mxm::smart<mxmStringList> capabilitiesOf(const ComponentIdentity& identity, const mxmString& key);

class IdentifiedComponent : public virtual IComponent {
public:
    mxm::smart<mxmStringList> getInterfaceNames() override { return interfaceNamesOf(identity_); }
    mxm::smart<mxmStringList> getCapabilities(const mxmString& key) override
    {
        return capabilitiesOf(identity_, key);
    }

protected:
    explicit IdentifiedComponent(const ComponentIdentity& identity) : identity_(identity) {}

private:
    const ComponentIdentity& identity_;
};

// The invoker of a component class with a static `identity` and a default constructor.
template <class Component>
class ComponentInvoker : public mxmObject, public virtual IComponentInvoker, public IdentifiedComponent {
public:
    ComponentInvoker() : IdentifiedComponent(Component::identity) {}
    IComponent* invoke() override { return new Component; }
};

} // namespace mx
