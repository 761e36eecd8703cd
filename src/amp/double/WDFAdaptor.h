#pragma once

#include "amp/double/WDFLeaves.h"

#include <algorithm>

/** A two-child adaptor whose parent port is adapted (reflection-free). The
    child types are template parameters so that a tree's per-sample passes
    are straight-line arithmetic. Children are not owned. */
template <typename Left, typename Right>
struct Adaptor : WDF
{
    Adaptor (Left* l, Right* r, const juce::String& nodeName) : left (l), right (r) { name = nodeName; }

    /** Reads "a" and "b", then gives the first child element to the left
        child and its next sibling to the right child; names are not compared. */
    void set_xml_status (const juce::XmlElement* element) override
    {
        WDF::set_xml_status (element);
        if (auto* first = element->getFirstChildElement())
        {
            left->set_xml_status (first);
            if (auto* second = first->getNextElement())
                right->set_xml_status (second);
        }
    }

    Left* left;
    Right* right;
    double gamma = 0.0;

protected:
    void adapt (double portResistance)
    {
        R = portResistance;
        G = 1.0 / R;
        halfG = 0.5 * G;
        gamma = left->R / (left->R + right->R);
    }
};

/** Series connection: R = R1 + R2, open at DC when either child is. */
template <typename Left, typename Right>
struct Serie : Adaptor<Left, Right>
{
    Serie (Left* l, Right* r, const juce::String& nodeName) : Adaptor<Left, Right> (l, r, nodeName)
    {
        this->adapt (l->R + r->R);
        calculateOwnDCRes();
    }

    double reflected() noexcept
    {
        this->b = -(this->left->reflected() + this->right->reflected());
        return this->b;
    }

    void incident (double wave) noexcept
    {
        this->a = wave;
        const double B1 = this->left->b, B2 = this->right->b;
        const double leftWave = B1 - this->gamma * (B1 + B2 + wave);
        this->left->incident (leftWave);
        this->right->incident (-leftWave - wave);
    }

    void calculateDCRes() noexcept
    {
        this->left->calculateDCRes();
        this->right->calculateDCRes();
        calculateOwnDCRes();
    }

private:
    void calculateOwnDCRes() noexcept { this->Rdc = std::min (wdfOpenCircuit, this->left->Rdc + this->right->Rdc); }
};

/** Parallel connection: R = R1 R2 / (R1 + R2); an open child drops out at DC. */
template <typename Left, typename Right>
struct Parallel : Adaptor<Left, Right>
{
    Parallel (Left* l, Right* r, const juce::String& nodeName) : Adaptor<Left, Right> (l, r, nodeName)
    {
        this->adapt (l->R * r->R / (l->R + r->R));
        calculateOwnDCRes();
    }

    double reflected() noexcept
    {
        const double B1 = this->left->reflected();
        const double B2 = this->right->reflected();
        this->b = B1 + this->gamma * (B2 - B1);
        return this->b;
    }

    void incident (double wave) noexcept
    {
        this->a = wave;
        const double d = this->right->b - this->left->b;
        const double leftWave = wave + this->gamma * d;
        this->left->incident (leftWave);
        this->right->incident (leftWave - d);
    }

    void calculateDCRes() noexcept
    {
        this->left->calculateDCRes();
        this->right->calculateDCRes();
        calculateOwnDCRes();
    }

private:
    void calculateOwnDCRes() noexcept
    {
        const double r1 = this->left->Rdc, r2 = this->right->Rdc;
        double dc;
        if (r1 >= wdfOpenCircuit)
            dc = r2;
        else if (r2 >= wdfOpenCircuit)
            dc = r1;
        else
            dc = r1 * r2 / (r1 + r2);
        this->Rdc = std::min (wdfOpenCircuit, dc);
    }
};

/** The root of a passive tree: an ideal voltage source. `value` holds twice
    the source voltage. */
struct IdealVoltageSource
{
    explicit IdealVoltageSource (const juce::String& nodeName) : name (nodeName) {}

    /** One sample: the reflected pass, the root's answer, the incident pass. */
    template <typename Top>
    void step (Top& top, double input) noexcept
    {
        value = 2.0 * input;
        a = top.reflected();
        b = value - a;
        top.incident (b);
    }

    double a = 0.0;
    double b = 0.0;
    double value = 0.0;
    juce::String name;
};
