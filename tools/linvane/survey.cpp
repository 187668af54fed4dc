// The survey of an installation: the walk over the device tree and the driver keys.
#include "survey.h"

#include "comm.h"

#include <algorithm>
#include <unordered_map>

namespace linvane {

namespace reg = linvhost::reg;

namespace {

std::string Text(const reg::Key& key, const char* name) {
    return reg::ReadString(key, name).value_or(std::string());
}

std::optional<uint32_t> Number(const reg::Key& key, const char* name) {
    return NumberValue(key, name);
}

// The survey under construction, with the indices the walk looks things up in.
class Surveyor {
  public:
    // The survey of the whole installation lists every driver key of the two classes, so
    // that those no device names show; the survey of one adapter only those its devices
    // name (a site's class keys hold thousands).
    enum class DriverKeys { all, named };

    explicit Surveyor(DriverKeys listed) : listed_(listed) {
        classRoot_ = reg::Find(std::string_view(kRegDriverPrefix, kRegDriverPrefixLen - 1));
        if (listed_ == DriverKeys::all)
            GatherDrivers();
    }

    enum class Seen { nothing, port, adapter };

    // Takes the instance key in as a port or an adapter, and says which it was.
    Seen Visit(const reg::Key& instance, bool underRoot) {
        const std::string cls = Text(instance, kValClass);
        if (reg::NamesEqual(cls, kClassPorts)) {
            AddPort(instance);
            return Seen::port;
        }
        const bool isAdapter =
            underRoot && (reg::NamesEqual(cls, kClassAdapter) ||
                          (cls.empty() && instance.parent &&
                           reg::NamesEqual(instance.parent->name, kClassAdapter)));
        if (!isAdapter)
            return Seen::nothing;
        AddAdapter(instance);
        return Seen::adapter;
    }

    // Counts the holders of every COM number and gives each port of an adapter to it.
    Survey Finish() {
        for (size_t i = 0; i < s_.ports.size(); ++i)
            if (s_.ports[i].com != kNoComnum)
                s_.holders[s_.ports[i].com].push_back(i);
        for (const auto& [com, indices] : s_.holders)
            for (size_t i : indices)
                s_.ports[i].holders = static_cast<uint32_t>(indices.size());
        for (size_t i = 0; i < s_.ports.size(); ++i) {
            SurveyPort& p = s_.ports[i];
            if (p.path.rfind(kRegEnumMFPrefix, 0) != 0 || p.child == kNoComnum)
                continue;
            auto it = adapterByPostfix_.find(FoldedName(p.key->name));
            if (it == adapterByPostfix_.end())
                continue;
            if (s_.adapters[it->second].ports.emplace(p.child, i).second)
                p.adapter = static_cast<int>(it->second);
        }
        return std::move(s_);
    }

  private:
    // The driver keys of the system's two classes, so that each device's "Driver" is
    // looked up in a table rather than by its path.
    void GatherDrivers() {
        if (!classRoot_)
            return;
        for (const auto& cls : classRoot_->subkeys) {
            if (!IsListedClass(*cls))
                continue;
            for (const auto& drv : cls->subkeys) {
                driverByName_.emplace(FoldedName(cls->name + "\\" + drv->name), s_.drivers.size());
                s_.drivers.push_back({drv.get(), false});
            }
        }
    }

    // True for the key of one of the two classes whose driver keys the survey lists.
    bool IsListedClass(const reg::Key& cls) const {
        return cls.parent == classRoot_ && classRoot_ &&
               (reg::NamesEqual(cls.name, kClassPorts) || reg::NamesEqual(cls.name, kClassAdapter));
    }

    // The driver key a "Driver" value names (marking it named), or null.
    const reg::Key* DriverKeyOf(const std::string& driver) {
        if (driver.empty())
            return nullptr;
        std::string folded = FoldedName(driver);
        if (auto it = driverByName_.find(folded); it != driverByName_.end()) {
            s_.drivers[it->second].named = true;
            return s_.drivers[it->second].key;
        }
        const reg::Key* key = reg::Find(std::string(kRegDriverPrefix) + driver);
        if (key && listed_ == DriverKeys::named && key->parent && IsListedClass(*key->parent)) {
            driverByName_.emplace(std::move(folded), s_.drivers.size());
            s_.drivers.push_back({key, true});
        }
        return key;
    }

    void AddPort(const reg::Key& key) {
        SurveyPort& p = s_.ports.emplace_back();
        p.path = reg::PathOf(key);
        p.key = &key;
        p.portName = Text(key, kValPortName);
        p.com = HeldComNumber(p.portName.c_str());
        p.friendlyName = reg::ReadString(key, kValFriendlyName);
        p.deviceDesc = Text(key, kValDeviceDesc);
        p.driver = Text(key, kValDriver);
        p.driverKey = DriverKeyOf(p.driver);
        p.child = ParseChildNumber(p.path.c_str());
    }

    void AddAdapter(const reg::Key& key) {
        SurveyAdapter& a = s_.adapters.emplace_back();
        a.path = reg::PathOf(key);
        a.instance = a.path.substr(sizeof(kRegEnumRootPrefix) - 1);
        a.key = &key;
        a.hdIdPrefix = Text(key, kValPortHdIdPrefix);
        uint32_t maxBaud = 0;
        GetAdapterInfo(a.path.c_str(), &a.model, &a.numPorts, &maxBaud, &a.modelName);
        a.displayName = Text(key, kValScreenname);
        a.ipAddress = Number(key, kValIpAddress).value_or(0);
        a.tcpPort = Number(key, kValTcpPort).value_or(kDefaultTcpPort);
        a.keepAlive = Number(key, kValSendKeepAlive).value_or(0) != 0;
        a.driver = Text(key, kValDriver);
        a.driverKey = DriverKeyOf(a.driver);
        char postfix[kMaxPath];
        AssmMultiFcnDevPostfix(postfix, a.path.c_str());
        adapterByPostfix_.emplace(FoldedName(postfix), s_.adapters.size() - 1);
    }

    DriverKeys listed_;
    const reg::Key* classRoot_ = nullptr;
    Survey s_;
    std::unordered_map<std::string, size_t> driverByName_;     // "ports\0002" -> drivers
    std::unordered_map<std::string, size_t> adapterByPostfix_; // lower-case postfix -> adapters
};

} // namespace

std::optional<uint32_t> NumberValue(const reg::Key& key, const char* name) {
    const reg::Value* v = reg::FindValue(key, name);
    if (!v || v->data.empty() || v->data.size() > 4)
        return std::nullopt;
    uint32_t n = 0;
    for (size_t i = v->data.size(); i-- > 0;)
        n = n << 8 | v->data[i];
    return n;
}

std::string FoldedName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

const SurveyAdapter* Survey::AdapterOf(const SurveyPort& port) const {
    return port.adapter < 0 ? nullptr : &adapters[static_cast<size_t>(port.adapter)];
}

Survey TakeSurvey() {
    Surveyor surveyor(Surveyor::DriverKeys::all);
    if (const reg::Key* enumKey = reg::Find(kRegEnum))
        for (const auto& enumerator : enumKey->subkeys) {
            const bool underRoot = enumerator->name == "Root";
            for (const auto& device : enumerator->subkeys)
                for (const auto& instance : device->subkeys)
                    surveyor.Visit(*instance, underRoot);
        }
    return surveyor.Finish();
}

std::optional<Survey> SurveyAdapterAt(const std::string& path) {
    // An instance key "Enum\Root\{device}\{instance}", as the walk would meet it.
    const reg::Key* key = reg::Find(path);
    const std::string canonical = key ? reg::PathOf(*key) : std::string();
    if (canonical.rfind(kRegEnumRootPrefix, 0) != 0 ||
        std::count(canonical.begin(), canonical.end(), '\\') != 3)
        return std::nullopt;
    Surveyor surveyor(Surveyor::DriverKeys::named);
    if (surveyor.Visit(*key, true) != Surveyor::Seen::adapter)
        return std::nullopt;
    char postfix[kMaxPath];
    AssmMultiFcnDevPostfix(postfix, canonical.c_str());
    const std::string_view mfPath(kRegEnumMFPrefix, sizeof(kRegEnumMFPrefix) - 2); // "Enum\MF"
    if (const reg::Key* mf = reg::Find(mfPath))
        for (const auto& device : mf->subkeys)
            if (const reg::Key* instance = reg::FindChild(*device, postfix))
                surveyor.Visit(*instance, false);
    return surveyor.Finish();
}

} // namespace linvane
