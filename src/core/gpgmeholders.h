#pragma once

#include <gpgme.h>

#include <memory>

// In a namespace: gpgme.h itself declares deprecated typedefs GpgmeData and GpgmeKey.
namespace velmora {

// One owner, one release on every path.
struct GpgmeDataDeleter
{
    void operator()(gpgme_data_t data) const { gpgme_data_release(data); }
};
struct GpgmeKeyDeleter
{
    void operator()(gpgme_key_t key) const { gpgme_key_unref(key); }
};

using GpgmeData = std::unique_ptr<std::remove_pointer_t<gpgme_data_t>, GpgmeDataDeleter>;
using GpgmeKey = std::unique_ptr<std::remove_pointer_t<gpgme_key_t>, GpgmeKeyDeleter>;

// Lets a GPGME out-parameter fill a holder: gpgme_data_new(out(data)).
template<typename Holder> class OutParam
{
public:
    explicit OutParam(Holder &holder) : m_holder(holder) {}
    ~OutParam() { m_holder.reset(m_raw); }
    operator typename Holder::pointer *() { return &m_raw; }

private:
    Holder &m_holder;
    typename Holder::pointer m_raw = nullptr;
};

template<typename Holder> OutParam<Holder> out(Holder &holder)
{
    return OutParam<Holder>(holder);
}

} // namespace velmora
