// SPDX-License-Identifier: BSD-2-Clause
#include "factor/certificate/class_polynomial.h"

#include "factor/certificate/discriminants.h"
#include "factor/certificate/mpfr_library.h"

#include <cmath>
#include <cstdlib>

namespace {

// A complex value as two MPFR reals; complex_field gives both their precision and frees them.
struct complex_number {
    mpfr_t re, im;
};

// Complex arithmetic at one precision, with scratch kept between calls.
class complex_field {
public:
    // The five scratch reals take the field's precision once, so mul and div allocate nothing per
    // call.
    complex_field(const mpfr_library &m, mpfr_prec_t bits) : m_(m), bits_(bits)
    {
        for (auto &t : t_)
            m_.init2(t, bits_);
    }
    ~complex_field()
    {
        for (auto &t : t_)
            m_.clear(t);
    }
    // Not copyable: a copy would clear the same scratch reals twice.
    complex_field(const complex_field &) = delete;
    complex_field &operator=(const complex_field &) = delete;

    void init(complex_number &z) const
    {
        m_.init2(z.re, bits_);
        m_.init2(z.im, bits_);
        m_.set_ui(z.re, 0, MPFR_RNDN);
        m_.set_ui(z.im, 0, MPFR_RNDN);
    }
    void clear(complex_number &z) const
    {
        m_.clear(z.re);
        m_.clear(z.im);
    }
    void set(complex_number &z, const complex_number &x) const
    {
        m_.set(z.re, x.re, MPFR_RNDN);
        m_.set(z.im, x.im, MPFR_RNDN);
    }
    // z = x * y; z may be x or y.
    void mul(complex_number &z, const complex_number &x, const complex_number &y)
    {
        // All four products land in scratch before z is written, which is what lets z alias x or
        // y.
        m_.mul(t_[0], x.re, y.re, MPFR_RNDN);
        m_.mul(t_[1], x.im, y.im, MPFR_RNDN);
        m_.mul(t_[2], x.re, y.im, MPFR_RNDN);
        m_.mul(t_[3], x.im, y.re, MPFR_RNDN);
        m_.sub(z.re, t_[0], t_[1], MPFR_RNDN);
        m_.add(z.im, t_[2], t_[3], MPFR_RNDN);
    }
    // z = x / y; z may be x or y.
    void div(complex_number &z, const complex_number &x, const complex_number &y)
    {
        // Computes (x.re + i x.im)(y.re - i y.im) / |y|^2, with |y|^2 kept in t_[4]; z is written
        // only in the last two steps, after every read of x and y.
        m_.mul(t_[0], y.re, y.re, MPFR_RNDN);
        m_.mul(t_[1], y.im, y.im, MPFR_RNDN);
        m_.add(t_[4], t_[0], t_[1], MPFR_RNDN);
        m_.mul(t_[0], x.re, y.re, MPFR_RNDN);
        m_.mul(t_[1], x.im, y.im, MPFR_RNDN);
        m_.mul(t_[2], x.im, y.re, MPFR_RNDN);
        m_.mul(t_[3], x.re, y.im, MPFR_RNDN);
        m_.add(t_[0], t_[0], t_[1], MPFR_RNDN);
        m_.sub(t_[2], t_[2], t_[3], MPFR_RNDN);
        m_.div(z.re, t_[0], t_[4], MPFR_RNDN);
        m_.div(z.im, t_[2], t_[4], MPFR_RNDN);
    }
    const mpfr_library &lib() const { return m_; }
    mpfr_prec_t bits() const { return bits_; }

private:
    const mpfr_library &m_;
    mpfr_prec_t bits_;
    mpfr_t t_[5];
};

// |log j(tau)| for the form: about pi sqrt|d| / a nats.
double log_size(long d, const binary_form &f)
{
    // For d = -23 and a = 1 this is pi sqrt 23, about 15.07 nats or 21.7 bits; forms with larger a
    // give smaller values.
    return M_PI * std::sqrt(static_cast<double>(-d)) / static_cast<double>(f.a);
}

// j = (256 u + 1)^3 / u with u = q prod (1 + q^n)^24, q = exp(2 pi i tau).
void j_invariant(complex_number &j, complex_field &cf, long d, const binary_form &f)
{
    const mpfr_library &m = cf.lib();
    complex_number q, qn, product, term;
    cf.init(q);
    cf.init(qn);
    cf.init(product);
    cf.init(term);
    mpfr_t pi, radius, angle;
    m.init2(pi, cf.bits());
    m.init2(radius, cf.bits());
    m.init2(angle, cf.bits());
    m.const_pi(pi, MPFR_RNDN);
    // |q| = exp(-pi sqrt|d| / a), arg q = -pi b / a.
    m.sqrt_ui(radius, static_cast<unsigned long>(-d), MPFR_RNDN);
    m.mul(radius, radius, pi, MPFR_RNDN);
    m.div_ui(radius, radius, static_cast<unsigned long>(f.a), MPFR_RNDN);
    m.set_ui(angle, 0, MPFR_RNDN);
    // radius = exp(0 - pi sqrt|d| / a): the negation is a subtraction from zero.
    m.sub(radius, angle, radius, MPFR_RNDN);
    m.exp(radius, radius, MPFR_RNDN);
    m.mul_ui(angle, pi, static_cast<unsigned long>(std::labs(f.b)), MPFR_RNDN);
    m.div_ui(angle, angle, static_cast<unsigned long>(f.a), MPFR_RNDN);
    m.sin_cos(q.im, q.re, angle, MPFR_RNDN);
    // sin_cos took the angle pi |b| / a; for b > 0 the argument is its negative, and only the sine
    // changes sign.
    if (f.b > 0) {
        m.set_ui(angle, 0, MPFR_RNDN);
        m.sub(q.im, angle, q.im, MPFR_RNDN);
    }
    m.mul(q.re, q.re, radius, MPFR_RNDN);
    m.mul(q.im, q.im, radius, MPFR_RNDN);
    // Terms until |q|^n is below the precision.
    double per_term = log_size(d, f) / std::log(2.0);
    // Each further factor changes the product by about |q|^n, per_term bits smaller for each n; at
    // 200 bits and per_term 21.7, terms = 9 + 2 = 11.
    long terms = static_cast<long>(static_cast<double>(cf.bits()) / per_term) + 2;
    m.set_ui(product.re, 1, MPFR_RNDN);
    cf.set(qn, q);
    for (long n = 1; n <= terms; ++n) {
        cf.set(term, qn);
        m.add_ui(term.re, term.re, 1, MPFR_RNDN);
        cf.mul(product, product, term);
        cf.mul(qn, qn, q);
    }
    // product^24 = ((product^3)^2)^2)^2
    cf.mul(term, product, product);
    cf.mul(product, term, product);
    for (int i = 0; i < 3; ++i)
        cf.mul(product, product, product);
    cf.mul(product, product, q); // u
    cf.set(term, product);
    m.mul_ui(term.re, term.re, 256, MPFR_RNDN);
    m.mul_ui(term.im, term.im, 256, MPFR_RNDN);
    m.add_ui(term.re, term.re, 1, MPFR_RNDN);
    cf.mul(j, term, term);
    cf.mul(j, j, term);
    cf.div(j, j, product);
    m.clear(angle);
    m.clear(radius);
    m.clear(pi);
    cf.clear(term);
    cf.clear(product);
    cf.clear(qn);
    cf.clear(q);
}

// The product of x - j over the forms, rounded; false when a coefficient
// lies too far from an integer (too little precision).
bool round_product(std::vector<__mpz_struct> &out, complex_field &cf, long d,
                   const std::vector<binary_form> &forms)
{
    const mpfr_library &m = cf.lib();
    std::size_t h = forms.size();
    std::vector<complex_number> c(h + 1);
    for (auto &z : c)
        cf.init(z);
    m.set_ui(c[0].re, 1, MPFR_RNDN); // c[k]: coefficient of x^(degree - k)
    complex_number j, t;
    cf.init(j);
    cf.init(t);
    for (std::size_t i = 0; i < h; ++i) {
        j_invariant(j, cf, d, forms[i]);
        // Multiplies the running polynomial by x - j in place: k runs down so that c[k - 1] is
        // read before it is itself updated. From c = [1] and j1, j2 this gives [1, -j1] and then
        // [1, -j1 - j2, j1 j2].
        for (std::size_t k = i + 1; k >= 1; --k) {
            cf.mul(t, c[k - 1], j);
            m.sub(c[k].re, c[k].re, t.re, MPFR_RNDN);
            m.sub(c[k].im, c[k].im, t.im, MPFR_RNDN);
        }
    }
    bool close = true;
    mpfr_t miss;
    m.init2(miss, cf.bits());
    for (std::size_t k = 0; k <= h; ++k) {
        // c runs from the highest degree down and out from degree 0 up, hence h - k; out must
        // already hold h + 1 initialised integers.
        __mpz_struct &z = out[h - k];
        m.get_z(&z, c[k].re, MPFR_RNDN);
        m.sub_z(miss, c[k].re, &z, MPFR_RNDN);
        // Both the distance to the nearest integer and the imaginary part must stay under 1/8 for
        // every coefficient; a larger miss means the precision was too low.
        close = close && std::fabs(m.get_d(miss, MPFR_RNDN)) < 0.125 &&
                std::fabs(m.get_d(c[k].im, MPFR_RNDN)) < 0.125;
    }
    m.clear(miss);
    cf.clear(t);
    cf.clear(j);
    for (auto &z : c)
        cf.clear(z);
    return close;
}

} // namespace

bool hilbert_class_polynomial(std::vector<__mpz_struct> &coefficients, long d)
{
    const mpfr_library *m = mpfr();
    if (m == nullptr)
        return false;
    std::vector<binary_form> forms = reduced_forms(d);
    coefficients.resize(forms.size() + 1);
    for (auto &z : coefficients)
        mpz_init(&z);
    // The largest coefficient is at most the product of (|j| + 1).
    double bits = 0;
    // Summing log2|j| + 1 over the forms bounds the bit length of that product.
    for (const auto &f : forms)
        bits += log_size(d, f) / std::log(2.0) + 1;
    // Four tries, adding 64, 256, 1024 and then 4096 bits to the estimate plus 8 bits per form;
    // each try builds a new field at that precision and rewrites every coefficient.
    for (mpfr_prec_t extra = 64; extra <= 4096; extra *= 4) {
        complex_field cf(*m, static_cast<mpfr_prec_t>(bits) + extra + 8 * forms.size());
        if (round_product(coefficients, cf, d, forms))
            return true;
    }
    // No try settled: the coefficients are freed and the vector emptied.
    class_polynomial_clear(coefficients);
    return false;
}

void class_polynomial_clear(std::vector<__mpz_struct> &coefficients)
{
    for (auto &z : coefficients)
        mpz_clear(&z);
    // Emptied as well as freed, so the vector can be filled again.
    coefficients.clear();
}
