#pragma once
// Lambdas joined into one visitor, for std::visit over a variant.

namespace ew {

template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace ew
