// The component framework: one process-wide instance holds the installed components
// (usually their invokers) and resolves requests for components by interface name and
// capability identifiers. Requests, construction and destruction run under one lock,
// so that several cameras may build their pipelines on different threads.
#pragma once

#include "modules/mobotix/mxpeg/MxInterfaces.h"
#include "modules/mobotix/mxpeg/mxmPerlStyleHash.h"

#include <string>
#include <utility>
#include <vector>

namespace mx {

class Framework : public mxmObject {
public:
    // resolveRequest's result when no component satisfies the request.
    static constexpr int requestNotSatisfied = 13;

    // One installed component, shared through a handle; obsoleted marks it while one
    // request is resolved.
    class ComponentEntry : public mxmObject {
    public:
        explicit ComponentEntry(IComponent* installed) : component(installed) {}
        mxm::smart<IComponent> component;
        bool obsoleted = false;
    };

    // A request: each key an interface name, its value the request's capability
    // identifiers for it (sorted, joined with ","; "" asks for none). A key whose value
    // is absent does not constrain the request.
    class ComponentDescriptor : public mxmPerlStyleHash {
    public:
        // Sets the key's value from the identifiers: empty ones skipped, the rest sorted
        // and joined with ","; an identifier holding "," is a terminal failure
        // ("capability identifiers must not contain comma characters!").
        void setCapabilities(const mxmString& interfaceName, const mxmStringList& identifiers);
        // The pairs with a value as key=value, joined by "," (used in messages).
        mxmString requestText() const;
        // The constraining keys with their identifiers.
        std::vector<std::pair<std::string, std::vector<std::string>>> constraints() const;
    };

    // Becomes the process-wide instance and installs the components of the list (which
    // it takes over, with its objects; NULL installs nothing). Terminal failures: a
    // framework already exists ("framework instance already instantiated!"), or the list
    // yields no component ("failed to install any statically linked components!").
    explicit Framework(mxmList* components);
    Framework(const Framework&) = delete;
    Framework& operator=(const Framework&) = delete;
    // Deletes every entry (and so the installed invokers) and clears the instance.
    ~Framework() override;

    // The current instance; without one, a terminal failure
    // ("no mx::Framework instance present!").
    static Framework* getFrameworkInstance();

    // Resolves the request: 0 with the delivered component (created: a new instance
    // made by an invoker, else a further handle to the installed component), or
    // requestNotSatisfied.
    int resolveRequest(const ComponentDescriptor& request, mxm::smart<IComponent>& handle, bool& created);

    // Resolves on the current instance; a request nobody satisfies is a terminal
    // failure ("failed to satisfy component request for <request text>").
    static mxm::smart<IComponent> getComponent(const ComponentDescriptor& request);
    // The request with one key, interfaceName, and the given capability identifier(s).
    static mxm::smart<IComponent> getComponent(const mxmString& capability, const mxmString& interfaceName);
    static mxm::smart<IComponent> getComponent(const mxmStringList& capabilities, const mxmString& interfaceName);

    // As getComponent, but the result must be a new instance, which the caller owns;
    // an installed component delivered itself is a terminal failure ("can't create
    // another instance of a singleton-type component!").
    static IComponent* createComponent(const ComponentDescriptor& request);
    static IComponent* createComponent(const mxmString& capability, const mxmString& interfaceName);
    static IComponent* createComponent(const mxmStringList& capabilities, const mxmString& interfaceName);

private:
    // What a resolved request delivers: a new instance, or an installed entry.
    struct Delivery {
        IComponent* instance = nullptr;
        ComponentEntry* entry = nullptr;
    };

    int install(mxmList* components);
    void reportInstalled();
    std::vector<ComponentEntry*> candidatesFor(const ComponentDescriptor& request);
    void markObsoleted(const std::vector<ComponentEntry*>& candidates);
    int resolveLocked(const ComponentDescriptor& request, Delivery& delivery);
    static Framework* instanceLocked();
    static Delivery deliveryFor(const ComponentDescriptor& request);

    mxmList entries_;
};

} // namespace mx
