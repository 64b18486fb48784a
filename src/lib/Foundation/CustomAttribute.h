#pragma once

// Attributes: small immutable objects attached to a class or a field in its
// run-time description (Foundation/ClassInfo.h). Readers ask for them by
// class; a query for a class also finds the attributes of its descendants,
// so the most specific class has to be asked first where classes derive from
// each other.

#include <QList>

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class TCustomAttribute
{
public:
    virtual ~TCustomAttribute();

protected:
    TCustomAttribute() = default;
    TCustomAttribute(const TCustomAttribute&) = default;
    TCustomAttribute& operator=(const TCustomAttribute&) = default;
};

// The attribute as an A, or null when it is of another class.
template <class A>
const A* AttributeAs(const TCustomAttribute& iAttribute)
{
    static_assert(std::is_base_of_v<TCustomAttribute, A>);
    return dynamic_cast<const A*>(&iAttribute);
}

// An attribute carrying one value; most class-level attributes are one.
template <class T>
class TSingleAttribute : public TCustomAttribute
{
public:
    explicit TSingleAttribute(T iValue) : fValue(std::move(iValue)) {}

    const T& Value() const { return fValue; }

private:
    T fValue;
};

template <class T1, class T2>
class TBinaryAttribute : public TCustomAttribute
{
public:
    TBinaryAttribute(T1 iValue1, T2 iValue2) : fValue1(std::move(iValue1)), fValue2(std::move(iValue2)) {}

    const T1& Value1() const { return fValue1; }
    const T2& Value2() const { return fValue2; }

private:
    T1 fValue1;
    T2 fValue2;
};

// The attributes of one declaration, in declaration order; owns them.
class TAttributeList
{
public:
    TAttributeList() = default;
    TAttributeList(TAttributeList&&) noexcept = default;
    TAttributeList& operator=(TAttributeList&&) noexcept = default;
    TAttributeList(const TAttributeList&) = delete;
    TAttributeList& operator=(const TAttributeList&) = delete;

    template <class A>
    void Add(A iAttribute)
    {
        static_assert(std::is_base_of_v<TCustomAttribute, A>, "attributes derive from TCustomAttribute");
        fItems.push_back(std::make_unique<const A>(std::move(iAttribute)));
    }

    // The first attribute of class A or a descendant, or null.
    template <class A>
    const A* Find() const
    {
        for (const auto& item : fItems) {
            if (const A* attribute = AttributeAs<A>(*item))
                return attribute;
        }
        return nullptr;
    }

    // Every attribute of class A or a descendant, in declaration order.
    template <class A>
    QList<const A*> All() const
    {
        QList<const A*> result;
        for (const auto& item : fItems) {
            if (const A* attribute = AttributeAs<A>(*item))
                result.append(attribute);
        }
        return result;
    }

private:
    std::vector<std::unique_ptr<const TCustomAttribute>> fItems;
};
