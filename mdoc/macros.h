// The macros of the language: names, how they are called, and their -width values.
#pragma once

#include <cstdint>
#include <string_view>

namespace norva::mdoc {

// Every macro, in the byte order of its name (the table in macros.cpp follows it).
// clang-format off
enum class Mac : uint8_t {
    None,
    PA, PB, PC, PD, PI, PJ, PN, PO, PP, PQ, PR, PT, PU, PV, // %A ... %V
    Ac, Ad, An, Ao, Ap, Aq, Ar, At,
    Bc, Bd, Bf, Bk, Bl, Bo, Bq, Brc, Bro, Brq, Bsx, Bt, Bx,
    Cd, Cm,
    D1, Db, Dc, Dd, Dl, Do, Dq, Dt, Dv, Dx,
    Ec, Ed, Ef, Ek, El, Em, En, Eo, Er, Es, Ev, Ex,
    Fa, Fc, Fd, Fl, Fn, Fo, Fr, Ft, Fx,
    Hf, Ic, In, It, Lb, Li, Lk, Lp, Ms, Mt,
    Nd, Nm, No, Ns, Nx,
    Oc, Oo, Op, Os, Ot, Ox,
    Pa, Pc, Pf, Po, Pp, Pq,
    Qc, Ql, Qo, Qq,
    Re, Rs, Rv,
    Sc, Sh, Sm, So, Sq, Ss, St, Sx, Sy,
    Ta, Tg, Tn, Ud, Ux, Va, Vt, Xc, Xo, Xr,
    Count,
};
// clang-format on

// How a macro may be called.
constexpr uint8_t Callable = 1; // recognised as an argument of a parsed macro
constexpr uint8_t Parsed = 2;   // its arguments may call other macros

struct Macinfo {
    std::string_view name;
    uint8_t flags;
    uint8_t width; // the width a -width or -offset argument of this name stands for
};

const Macinfo& Info(Mac mac);

// The macro of that name, or Mac::None.
Mac Findmacro(std::string_view name);

} // namespace norva::mdoc
