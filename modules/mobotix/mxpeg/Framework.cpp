/*
 * Installs components and resolves requests for them. candidatesFor filters the entries by
 * interface names and capability identifiers, markObsoleted flags those that another candidate
 * replaces, and resolveLocked takes the first one left, invoking it if it is an invoker and
 * sharing it otherwise. The static getComponent and createComponent use the current instance and
 * treat an unmet request as a terminal failure, while resolveRequest works on its own object and
 * returns a code. One non-recursive lock is held throughout each resolution, and the private
 * helpers expect their caller to hold it.
 */
#include "modules/mobotix/mxpeg/Framework.h"

#include "modules/mobotix/mxpeg/mxmException.h"
#include "modules/mobotix/mxpeg/mxmStatusMessages.h"

#include <algorithm>
#include <mutex>

namespace mx {

namespace {

std::mutex& frameworkLock()
{
    // A function-local static is built on first use, so the lock is ready even for a call made
    // during static initialization.
    static std::mutex lock;
    return lock;
}

// Read and written only under frameworkLock.
Framework* currentFramework = nullptr;

bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The component's single name from its "_id" capabilities; empty when it has none or
// several (an anonymous component).
std::string singleNameOf(IComponent& component)
{
    const std::vector<std::string> ids = component.getCapabilities("_id")->texts();
    return ids.size() == 1 ? ids.front() : std::string();
}

bool hasSingleName(IComponent& component)
{
    return component.getCapabilities("_id")->count() == 1;
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

} // namespace

void Framework::ComponentDescriptor::setCapabilities(const mxmString& interfaceName,
                                                    const mxmStringList& identifiers)
{
    std::vector<std::string> kept;
    for (const std::string& identifier : identifiers.texts()) {
        // The comma separates identifiers in the stored value, so one inside an identifier would
        // later be split into two.
        if (identifier.find(',') != std::string::npos) {
            mxm::terminalFailure(this, "capability identifiers must not contain comma characters!");
        }
        if (!identifier.empty()) {
            kept.push_back(identifier);
        }
    }
    // Sorting gives equal sets equal text: "b", "" and "a" become "a,b", as do "a" and "b".
    std::sort(kept.begin(), kept.end());
    std::string joined;
    for (const std::string& identifier : kept) {
        joined += (joined.empty() ? "" : ",") + identifier;
    }
    // With nothing kept the value is "" rather than absent, so the interface name still constrains
    // the request.
    value(interfaceName) = mxmString(joined);
}

mxmString Framework::ComponentDescriptor::requestText() const
{
    return const_cast<ComponentDescriptor*>(this)->join(",", "=");
}

std::vector<std::pair<std::string, std::vector<std::string>>> Framework::ComponentDescriptor::constraints() const
{
    std::vector<std::pair<std::string, std::vector<std::string>>> all;
    for (Iterator it(const_cast<ComponentDescriptor&>(*this)); it.valid(); it.next()) {
        all.emplace_back(it.pair().key.str(), mxmStringList::split(it.pair().value, ",", "")->texts());
    }
    return all;
}

Framework::Framework(mxmList* components)
{
    std::lock_guard lock(frameworkLock());
    if (currentFramework != nullptr) {
        // The list belongs to the framework even when construction fails, so it is freed before
        // the failure is raised.
        delete components;
        mxm::terminalFailure(this, "framework instance already instantiated!");
    }
    mxm::sendStatusMessage(this, mxm::statusInformation, "MOBOTIX SDK component framework initializing...");
    currentFramework = this;
    try {
        if (components != nullptr) {
            mxm::sendStatusMessage(this, mxm::statusInformation,
                                   "using statically linked components provided by the application context");
            if (install(components) == 0) {
                mxm::terminalFailure(this, "failed to install any statically linked components!");
            }
        }
        reportInstalled();
    } catch (...) {
        // The destructor doesn't run for an object whose constructor threw. Without this reset the
        // pointer would dangle and block every later framework.
        currentFramework = nullptr;
        throw;
    }
}

Framework::~Framework()
{
    std::lock_guard lock(frameworkLock());
    // Cleared under the lock, so no request can be resolving against these entries. A component
    // destroyed here must not call back into the framework, which would lock again.
    entries_.clear();
    if (currentFramework == this) {
        currentFramework = nullptr;
    }
}

int Framework::install(mxmList* components)
{
    int installed = 0;
    // Each object leaves the list as it is taken, and then either an entry owns it or it is
    // deleted below. The list is empty when it is freed.
    while (mxmObject* object = components->takeFirst()) {
        if (auto* component = dynamic_cast<IComponent*>(object)) {
            entries_.add(new ComponentEntry(component));
            ++installed;
            continue;
        }
        // The message reads the object's type, so it must come before the delete.
        mxm::sendStatusMessage(this, mxm::statusWarning,
                               "dropping non-component object of type " + quoted(mxm::typeNameOf(object).str()) +
                                   " from application-provided list!");
        delete object;
    }
    delete components;
    return installed;
}

void Framework::reportInstalled()
{
    mxmStringList names;
    for (mxmList::Iterator it(entries_); it.valid(); it.next()) {
        IComponent& component = *static_cast<ComponentEntry*>(it.current())->component;
        if (hasSingleName(component)) {
            names.addCopy(singleNameOf(component));
        }
    }
    mxm::sendStatusMessage(this, mxm::statusInformation,
                           "framework successfully initialized, with " + std::to_string(entries_.count()) +
                               " components installed : " + names.join(", ").str());
    // Only components with exactly one "_id" were named, so 5 entries and 3 names mean 2 anonymous
    // components.
    if (entries_.count() != names.count()) {
        mxm::sendStatusMessage(this, mxm::statusWarning,
                               "there are " + std::to_string(entries_.count() - names.count()) +
                                   " anonymous components!");
    }
}

Framework* Framework::instanceLocked()
{
    if (currentFramework == nullptr) {
        mxm::terminalFailure(nullptr, "no mx::Framework instance present!");
    }
    return currentFramework;
}

Framework* Framework::getFrameworkInstance()
{
    // The lock ends on return, so the caller must see to it that the framework outlives its use of
    // the pointer.
    std::lock_guard lock(frameworkLock());
    return instanceLocked();
}

// Keeps installation order, which later decides between equal candidates. A request without
// constraints matches every entry.
std::vector<Framework::ComponentEntry*> Framework::candidatesFor(const ComponentDescriptor& request)
{
    const auto constraints = request.constraints();
    std::vector<ComponentEntry*> candidates;
    for (mxmList::Iterator it(entries_); it.valid(); it.next()) {
        auto* entry = static_cast<ComponentEntry*>(it.current());
        const std::vector<std::string> names = entry->component->getInterfaceNames()->texts();
        const bool satisfies = std::all_of(constraints.begin(), constraints.end(), [&](const auto& constraint) {
            if (!contains(names, constraint.first)) {
                return false;
            }
            // Every requested identifier must be offered under that interface name: "a,b" is met
            // by a component offering a, b and c, but not by one offering only a. Components
            // answering through capabilitiesOf offer nothing under their interface names, so they
            // match only requests without identifiers.
            const std::vector<std::string> offered = entry->component->getCapabilities(constraint.first)->texts();
            return std::all_of(constraint.second.begin(), constraint.second.end(),
                               [&](const std::string& identifier) { return contains(offered, identifier); });
        });
        if (satisfies) {
            candidates.push_back(entry);
        }
    }
    return candidates;
}

void Framework::markObsoleted(const std::vector<ComponentEntry*>& candidates)
{
    for (ComponentEntry* candidate : candidates) {
        // The flags live in the entries and outlast a request, so those left by an earlier one are
        // cleared first.
        candidate->obsoleted = false;
    }
    // Only candidates can replace each other; a component that doesn't fit the request has no say.
    // A flagged candidate still flags others: if A obsoletes B and B obsoletes C, only A remains.
    // Two that obsolete each other are both out.
    for (ComponentEntry* replacing : candidates) {
        const std::vector<std::string> obsoletes = replacing->component->getCapabilities("_obsoletes")->texts();
        if (obsoletes.empty()) {
            continue;
        }
        const std::string replacingName =
            hasSingleName(*replacing->component) ? singleNameOf(*replacing->component) : "<anonymous>";
        for (ComponentEntry* replaced : candidates) {
            // Replacement goes by name, so an anonymous component can replace others but can't be
            // replaced itself.
            if (!hasSingleName(*replaced->component)) {
                continue;
            }
            const std::string replacedName = singleNameOf(*replaced->component);
            if (contains(obsoletes, replacedName)) {
                replaced->obsoleted = true;
                mxm::sendStatusMessage(this, mxm::statusInformation,
                                       "component " + quoted(replacedName) + " is obsoleted by component " +
                                           quoted(replacingName));
            }
        }
    }
}

int Framework::resolveLocked(const ComponentDescriptor& request, Delivery& delivery)
{
    const std::string text = request.requestText().str();
    const std::vector<ComponentEntry*> candidates = candidatesFor(request);
    if (candidates.size() > 1) {
        mxm::sendStatusMessage(this, mxm::statusInformation,
                               std::to_string(candidates.size()) + " candidate components for request <" + text + ">");
    }
    markObsoleted(candidates);
    auto chosen = std::find_if(candidates.begin(), candidates.end(),
                               [](const ComponentEntry* candidate) { return !candidate->obsoleted; });
    delivery = Delivery();
    if (chosen != candidates.end()) {
        if (auto* invoker = dynamic_cast<IComponentInvoker*>((*chosen)->component.get())) {
            // Runs the new component's constructor with the lock held, so that constructor must
            // not request components from the framework.
            delivery.instance = invoker->invoke();
        } else {
            delivery.entry = *chosen;
        }
    }
    // Covers both no usable candidate and an invoker that returned null.
    if (delivery.instance == nullptr && delivery.entry == nullptr) {
        mxm::sendStatusMessage(this, mxm::statusWarning, "failed to satisfy component request for <" + text + ">");
        return requestNotSatisfied;
    }
    mxm::sendStatusMessage(this, mxm::statusInformation, "delivered component for request <" + text + ">");
    return 0;
}

int Framework::resolveRequest(const ComponentDescriptor& request, mxm::smart<IComponent>& handle, bool& created)
{
    std::lock_guard lock(frameworkLock());
    Delivery delivery;
    const int result = resolveLocked(request, delivery);
    // The old component is let go before the result is known, so a failed request doesn't leave
    // the caller holding it.
    handle.release();
    created = delivery.instance != nullptr;
    if (created) {
        handle = mxm::smart<IComponent>(delivery.instance);
    } else if (delivery.entry != nullptr) {
        handle = delivery.entry->component;
    }
    return result;
}

// Resolves on the current instance, under the lock; a failed request is a terminal
// failure. The delivered entry may only be used while the framework lives.
Framework::Delivery Framework::deliveryFor(const ComponentDescriptor& request)
{
    Framework* framework = instanceLocked();
    Delivery delivery;
    if (framework->resolveLocked(request, delivery) != 0) {
        mxm::terminalFailure(framework, "failed to satisfy component request for <" + request.requestText().str() + ">");
    }
    return delivery;
}

mxm::smart<IComponent> Framework::getComponent(const ComponentDescriptor& request)
{
    std::lock_guard lock(frameworkLock());
    const Delivery delivery = deliveryFor(request);
    if (delivery.instance != nullptr) {
        return mxm::smart<IComponent>(delivery.instance);
    }
    // The handle is copied while the lock still keeps the entry alive.
    return delivery.entry->component;
}

IComponent* Framework::createComponent(const ComponentDescriptor& request)
{
    std::lock_guard lock(frameworkLock());
    const Delivery delivery = deliveryFor(request);
    // The caller will own the raw pointer, so a component that the framework also holds can't be
    // handed out here.
    if (delivery.instance == nullptr) {
        mxm::terminalFailure(currentFramework, "can't create another instance of a singleton-type component!");
    }
    return delivery.instance;
}

mxm::smart<IComponent> Framework::getComponent(const mxmString& capability, const mxmString& interfaceName)
{
    // An empty capability is dropped by setCapabilities, so passing "" asks for the interface name
    // alone.
    return getComponent(mxmStringList(capability), interfaceName);
}

mxm::smart<IComponent> Framework::getComponent(const mxmStringList& capabilities, const mxmString& interfaceName)
{
    ComponentDescriptor request;
    request.setCapabilities(interfaceName, capabilities);
    // The lock is first taken inside this call; taking it here as well would lock the mutex twice
    // on one thread.
    return getComponent(request);
}

IComponent* Framework::createComponent(const mxmString& capability, const mxmString& interfaceName)
{
    return createComponent(mxmStringList(capability), interfaceName);
}

IComponent* Framework::createComponent(const mxmStringList& capabilities, const mxmString& interfaceName)
{
    ComponentDescriptor request;
    request.setCapabilities(interfaceName, capabilities);
    // The request is local, which is enough because it is used only until the call returns.
    return createComponent(request);
}

} // namespace mx
