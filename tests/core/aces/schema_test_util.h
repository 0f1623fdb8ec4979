#pragma once

#include <string>

namespace orrindale::test {

// A small schema of ACES-like files, written for the tests: a header of anything, then App
// records of a BaseVehicle, a positive Qty and a Part, each with a positive id and an action
// A or D.
inline const char* kTestSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" version="4.2">
  <xs:element name="ACES">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="Header" minOccurs="0">
          <xs:complexType>
            <xs:sequence>
              <xs:any processContents="skip" minOccurs="0" maxOccurs="unbounded"/>
            </xs:sequence>
          </xs:complexType>
        </xs:element>
        <xs:element name="App" minOccurs="0" maxOccurs="unbounded">
          <xs:complexType>
            <xs:sequence>
              <xs:element name="BaseVehicle">
                <xs:complexType>
                  <xs:attribute name="id" type="xs:positiveInteger" use="required"/>
                </xs:complexType>
              </xs:element>
              <xs:element name="Qty" type="xs:positiveInteger"/>
              <xs:element name="Part" type="xs:string"/>
            </xs:sequence>
            <xs:attribute name="id" type="xs:positiveInteger" use="required"/>
            <xs:attribute name="action" use="required">
              <xs:simpleType>
                <xs:restriction base="xs:string">
                  <xs:enumeration value="A"/>
                  <xs:enumeration value="D"/>
                </xs:restriction>
              </xs:simpleType>
            </xs:attribute>
          </xs:complexType>
        </xs:element>
      </xs:sequence>
      <xs:attribute name="version" type="xs:string" use="required"/>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";

// One App record on one line, valid against kTestSchema.
inline std::string TestApp(int id, const std::string& part = "P-1") {
    return "<App action=\"A\" id=\"" + std::to_string(id) +
           "\"><BaseVehicle id=\"1001\"/><Qty>1</Qty><Part>" + part + "</Part></App>\n";
}

}  // namespace orrindale::test
